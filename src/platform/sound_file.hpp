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

// What a decoded sound holds: interleaved frames at the file's own rate.
struct DecodedSound {
    std::vector<float> samples;  // frames * channels values, nominally in [-1, 1]
    int channels = 0;
    int rate = 0;      // frames per second
    bool cut = false;  // the file went on past the limit; the rest was not read
};

// How much of one file a decoder may read: a percussion sound needs seconds, not hours, and
// the frame cap keeps an absurd rate from turning those seconds into gigabytes.
struct DecodeLimit {
    double seconds = 30;
    std::size_t frames = 4'000'000;
};

enum class DecodeResult {
    ok,
    missing,     // no file at that path (not worth a message for an optional file)
    unreadable,  // there is one, but it holds no audio this decoder can read; see `why`
};

class SoundDecoder {
public:
    virtual ~SoundDecoder() = default;
    // Reads the file at path, at most min(limit.seconds * rate, limit.frames) frames of it,
    // into out. On anything but ok, `why` says what went wrong in a few words.
    virtual DecodeResult decode(const std::string& path, const DecodeLimit& limit, DecodedSound& out,
                                std::string& why) = 0;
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
