// sndfile_writer.hpp: AudioFileWriter over libsndfile: WAV, FLAC, Ogg Vorbis, Opus and MP3
// (Debian's libsndfile 1.2 is built with LAME and Opus), with clipping on for the PCM ones
// (libsndfile's default wraps a float of 1.5 round to a large negative sample).
#pragma once

#include <memory>

#include "platform/sound_file.hpp"

namespace sb {

class SndfileWriter final : public AudioFileWriter {
public:
    SndfileWriter();
    ~SndfileWriter() override;  // closes a file left open, without a verdict
    SndfileWriter(const SndfileWriter&) = delete;
    SndfileWriter& operator=(const SndfileWriter&) = delete;

    bool open(const std::string& path, int rate, int channels, AudioFileFormat format, std::string& why) override;
    bool write(const float* interleaved, std::size_t frames, std::string& why) override;
    bool close(std::string& why) override;

private:
    struct File;
    std::unique_ptr<File> file_;
};

}  // namespace sb
