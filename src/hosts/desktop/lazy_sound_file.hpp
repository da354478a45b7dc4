// lazy_sound_file.hpp: the command line's decoder and writer, which map the sound file
// module (sound_module.hpp) only when a file needs libsndfile. The built-in sounds are the
// generator's own 16-bit WAV files, which the core reads itself sample for sample as
// libsndfile does (platform/wav_reader.hpp); every other file, and anything the core's
// reader refuses, goes to libsndfile as before. A WAV export is written by the core's own
// writer and never reaches this one; the others open it.
#pragma once

#include <memory>
#include <string>

#include "platform/sound_file.hpp"

namespace sb {

class LazySndfileDecoder final : public SoundDecoder {
public:
    // builtin_dir: the built-in sounds' folder, read by the core's reader.
    explicit LazySndfileDecoder(std::string builtin_dir);
    ~LazySndfileDecoder() override;
    DecodeResult decode(const std::string& path, const DecodeLimit& limit, DecodedSound& out,
                        std::string& why) override;
    bool peak(const std::string& path, double& out, std::string& why) override;

private:
    SoundDecoder* real(std::string& why);
    std::string builtin_;
    std::unique_ptr<SoundDecoder> real_;
};

class LazySndfileWriter final : public AudioFileWriter {
public:
    LazySndfileWriter();
    ~LazySndfileWriter() override;
    bool open(const std::string& path, int rate, int channels, AudioFileFormat format, std::string& why) override;
    bool write(const float* interleaved, std::size_t frames, std::string& why) override;
    bool close(std::string& why) override;

private:
    std::unique_ptr<AudioFileWriter> real_;
};

}  // namespace sb
