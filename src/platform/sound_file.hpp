// sound_file.hpp: reading sound files and writing audio files, as services. The core never
// parses a file format itself: the desktop hands it the libsndfile backends
// (platform/sndfile/); a browser host can pass on samples the page has already decoded.
// Paths are what the core asks for (<dir>/<asset>.<ext>); a backend may map them onto
// anything it likes.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace sb {

// What a decoded sound holds: interleaved frames at the file's own rate. A decoder may
// hand over the channels already averaged into one (channels 1): a file of many channels
// then takes no more memory than a mono one.
struct DecodedSound {
    std::vector<float> samples;  // frames * channels values, nominally in [-1, 1]
    int channels = 0;
    int rate = 0;      // frames per second
    bool cut = false;  // the file went on past the limit; the rest was not read
};

// How much of one file a decoder may read: a percussion sound needs seconds, not hours.
// A rate outside min_rate..max_rate is refused before a sample is read: a header can
// claim any rate (2 147 483 647 Hz), and seconds at such a rate are gigabytes and a
// resampling table of hundreds of megabytes. Within the range, 30 s is at most 11.5 M
// frames.
struct DecodeLimit {
    double seconds = 30;
    int min_rate = 8000;
    int max_rate = 384000;
    bool rate_allowed(int rate) const { return rate >= min_rate && rate <= max_rate; }
    // "its sample rate of R Hz is outside 8000 to 384000 Hz"
    std::string rate_refused(int rate) const {
        return "its sample rate of " + std::to_string(rate) + " Hz is outside " + std::to_string(min_rate) + " to " +
               std::to_string(max_rate) + " Hz";
    }
};

enum class DecodeResult {
    ok,
    missing,     // no file at that path (not worth a message for an optional file)
    unreadable,  // there is one, but it holds no audio this decoder can read; see `why`
};

class SoundDecoder {
public:
    virtual ~SoundDecoder() = default;
    // Reads the file at path, at most limit.seconds of it, into out; a rate the limit
    // does not allow is unreadable. On anything but ok, `why` says what went wrong in a
    // few words.
    virtual DecodeResult decode(const std::string& path, const DecodeLimit& limit, DecodedSound& out,
                                std::string& why) = 0;
    // The largest magnitude of any sample of any channel of the file at path, as a player
    // decodes it (1 is full scale); false when it cannot say.
    virtual bool peak(const std::string& /*path*/, double& /*out*/, std::string& why) {
        why = "this decoder cannot read a file back";
        return false;
    }
};

// The encodings a writer can be asked for. wav16: 16-bit PCM WAV, which holds at most 4 GB;
// rf64_16: the same samples in RF64, WAV's 64-bit form, for longer files; flac: 24-bit;
// the lossy ones at the encoder's default quality.
enum class AudioFileFormat { wav16, rf64_16, flac, ogg_vorbis, opus, mp3 };

// Writes an audio file: open, write blocks of interleaved float frames (beyond [-1, 1]
// they are clipped, never wrapped), close. A file is complete only when close() says so.
class AudioFileWriter {
public:
    virtual ~AudioFileWriter() = default;
    virtual bool open(const std::string& path, int rate, int channels, AudioFileFormat format, std::string& why) = 0;
    virtual bool write(const float* interleaved, std::size_t frames, std::string& why) = 0;
    // Finishes the file (header, flush); false if any of it may not have reached the disk.
    virtual bool close(std::string& why) = 0;
};

}  // namespace sb
