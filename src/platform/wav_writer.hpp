// wav_writer.hpp: 16-bit PCM WAV, written by the core itself, so that every host (the
// page too, which has no libsndfile) writes the same bytes for the same samples: the
// 44-byte header libsndfile writes for this format (RIFF, a 16-byte "fmt " chunk of
// WAVE_FORMAT_PCM, "data"), then the samples, scaled by 32768, clipped and rounded to
// even as libsndfile's conversion does.
// Limits: one or two channels (libsndfile writes more as WAVE_FORMAT_EXTENSIBLE); at
// most 4 GB, beyond which a WAV cannot say its size (the exporter writes RF64 then).
// POSIX file calls.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/sound_file.hpp"

namespace sb {

// Floats to 16-bit samples: x 32768, clipped to -32768..32767, rounded to even; a NaN
// becomes -32768.
void to_pcm16(const float* in, short* out, std::size_t count);

class PcmWavWriter final : public AudioFileWriter {
public:
    PcmWavWriter() = default;
    ~PcmWavWriter() override;  // closes a file left open, without a verdict
    PcmWavWriter(const PcmWavWriter&) = delete;
    PcmWavWriter& operator=(const PcmWavWriter&) = delete;

    // Only AudioFileFormat::wav16.
    bool open(const std::string& path, int rate, int channels, AudioFileFormat format, std::string& why) override;
    bool write(const float* interleaved, std::size_t frames, std::string& why) override;
    bool close(std::string& why) override;

    // The most sample bytes a WAV's header can state.
    static constexpr uint64_t kMaxDataBytes = 0xFFFFFFFFull - 36;

private:
    bool put(const void* data, std::size_t size, std::string& why);
    bool flush(std::string& why);

    int fd_ = -1;
    int channels_ = 0;
    int rate_ = 0;
    uint64_t data_bytes_ = 0;
    std::vector<short> pcm_;
    std::vector<unsigned char> buf_;  // written in large pieces
};

}  // namespace sb
