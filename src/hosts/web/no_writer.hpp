// no_writer.hpp: the audio file writer of the web builds (the page and node), which have
// no libsndfile: the core writes WAV and MIDI itself, and every other format is refused.
#pragma once

#include <cstddef>
#include <string>

#include "platform/sound_file.hpp"

namespace sb {

class NoWriter final : public AudioFileWriter {
public:
    bool open(const std::string&, int, int, AudioFileFormat, std::string& why) override {
        why = "this build writes .wav and .mid only";
        return false;
    }
    bool write(const float*, std::size_t, std::string& why) override {
        why = "no file is open";
        return false;
    }
    bool close(std::string& why) override {
        why = "no file is open";
        return false;
    }
};

}  // namespace sb
