/*
 * Converts float samples to 16 bits and writes them as a PCM WAV file through a POSIX descriptor.
 * open() queues a header with a data size of 0; write() converts a block and passes it to put(),
 * which gathers bytes in buf_ and flushes it whenever it fills. close() flushes the rest, seeks
 * back and writes the header again with the final size, so the target must be seekable. A negative
 * fd_ means that no file is open.
 */
#include "platform/wav_writer.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace sb {

// Scales by 32768, clips, then rounds: 0.5 becomes 16384, and 1.0 becomes 32768, clipped to 32767.
// count is in samples, not frames. With SSE2 eight samples go at a time and the plain loop takes
// the rest: of 20, it does the last 4.
void to_pcm16(const float* in, short* out, std::size_t count) {
    std::size_t i = 0;
#if defined(__SSE2__)
    const __m128 scale = _mm_set1_ps(32768.0f), lo = _mm_set1_ps(-32768.0f), hi = _mm_set1_ps(32767.0f);
    for (; i + 8 <= count; i += 8) {
        const __m128 a = _mm_min_ps(_mm_max_ps(_mm_mul_ps(_mm_loadu_ps(in + i), scale), lo), hi);
        const __m128 b = _mm_min_ps(_mm_max_ps(_mm_mul_ps(_mm_loadu_ps(in + i + 4), scale), lo), hi);
        // cvtps rounds to nearest, ties to even, as the loop below does.
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_packs_epi32(_mm_cvtps_epi32(a), _mm_cvtps_epi32(b)));
    }
#endif
    for (; i < count; ++i) {
        float v = in[i] * 32768.0f;
        // A NaN fails this comparison and becomes -32768, as in the SSE2 loop, where _mm_max_ps
        // returns its second operand for a NaN.
        v = v > -32768.0f ? v : -32768.0f;
        v = v < 32767.0f ? v : 32767.0f;
        // Adding and taking away 1.5 x 2^23 rounds to the nearest integer, ties to even.
        out[i] = static_cast<short>((v + 12582912.0f) - 12582912.0f);
    }
}

namespace {

constexpr std::size_t kBufferBytes = 1 << 18;
constexpr std::size_t kHeaderBytes = 44;

void le16(unsigned char* p, uint32_t v) {
    p[0] = static_cast<unsigned char>(v);
    p[1] = static_cast<unsigned char>(v >> 8);
}
void le32(unsigned char* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>(v >> (8 * i));
}

// The header of a file of `data_bytes` sample bytes.
void header(unsigned char* h, int rate, int channels, uint64_t data_bytes) {
    const auto block = static_cast<uint32_t>(2 * channels);
    std::memcpy(h, "RIFF", 4);
    // The RIFF size leaves out the first 8 bytes of the file, hence 44 - 8 = 36 plus the data:
    // 1000 stereo frames give 4036.
    le32(h + 4, static_cast<uint32_t>(36 + data_bytes));
    std::memcpy(h + 8, "WAVEfmt ", 8);
    le32(h + 16, 16);
    le16(h + 20, 1);  // WAVE_FORMAT_PCM
    le16(h + 22, static_cast<uint32_t>(channels));
    le32(h + 24, static_cast<uint32_t>(rate));
    le32(h + 28, static_cast<uint32_t>(rate) * block);
    le16(h + 32, block);
    le16(h + 34, 16);
    std::memcpy(h + 36, "data", 4);
    le32(h + 40, static_cast<uint32_t>(data_bytes));
}

// write() may take fewer bytes than asked, so this goes on from where it stopped and retries after
// a signal. A result of 0 counts as failure, or the loop might never end.
bool write_all(int fd, const unsigned char* p, std::size_t n, std::string& why) {
    while (n > 0) {
        const ssize_t w = ::write(fd, p, n);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) {
            why = w < 0 ? std::strerror(errno) : "nothing could be written";
            return false;
        }
        p += w;
        n -= static_cast<std::size_t>(w);
    }
    return true;
}

}  // namespace

// Neither flushes buf_ nor rewrites the header: without close() the buffered bytes are lost and
// the sizes stay unfilled.
PcmWavWriter::~PcmWavWriter() {
    if (fd_ >= 0) ::close(fd_);
}

bool PcmWavWriter::open(const std::string& path, int rate, int channels, AudioFileFormat format, std::string& why) {
    if (fd_ >= 0) {
        why = "a file is already open";
        return false;
    }
    if (format != AudioFileFormat::wav16) {
        why = "this writer writes 16-bit WAV only";
        return false;
    }
    if (rate <= 0 || channels < 1 || channels > 2) {
        why = "invalid rate or channel count";
        return false;
    }
    // Truncates an existing file, so the checks above come first and a refused call leaves it as
    // it was.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        why = std::strerror(errno);
        return false;
    }
    fd_ = fd;
    channels_ = channels;
    data_bytes_ = 0;
    buf_.clear();
    buf_.reserve(kBufferBytes);
    // Its sizes are filled in at close.
    unsigned char h[kHeaderBytes];
    header(h, rate, channels, 0);
    rate_ = rate;
    return put(h, sizeof h, why);
}

// buf_ is flushed as soon as it is full, so each round has room for at least one byte. After the
// 44 header bytes, a block of 300000 fills the buffer with 262100, which is written out, and
// leaves 37900 waiting.
bool PcmWavWriter::put(const void* data, std::size_t size, std::string& why) {
    const auto* p = static_cast<const unsigned char*>(data);
    while (size > 0) {
        const std::size_t n = std::min(size, kBufferBytes - buf_.size());
        buf_.insert(buf_.end(), p, p + n);
        p += n;
        size -= n;
        if (buf_.size() == kBufferBytes && !flush(why)) return false;
    }
    return true;
}

bool PcmWavWriter::flush(std::string& why) {
    const bool ok = write_all(fd_, buf_.data(), buf_.size(), why);
    buf_.clear();
    return ok;
}

bool PcmWavWriter::write(const float* interleaved, std::size_t frames, std::string& why) {
    if (fd_ < 0) {
        why = "no file is open";
        return false;
    }
    const std::size_t count = frames * static_cast<std::size_t>(channels_);
    // Tested before anything is converted or queued, so a refused block leaves the earlier ones
    // intact for close() to finish.
    if (data_bytes_ + 2 * count > kMaxDataBytes) {
        why = "a WAV file holds at most 4 GB";
        return false;
    }
    pcm_.resize(count);
    to_pcm16(interleaved, pcm_.data(), count);
    // Little-endian on every host the app runs on (x86, ARM, wasm); swapped elsewhere.
    if constexpr (__BYTE_ORDER__ == __ORDER_BIG_ENDIAN__)
        for (short& s : pcm_) s = static_cast<short>(__builtin_bswap16(static_cast<uint16_t>(s)));
    data_bytes_ += 2 * count;
    return put(pcm_.data(), 2 * count, why);
}

bool PcmWavWriter::close(std::string& why) {
    if (fd_ < 0) {
        why = "no file is open";
        return false;
    }
    // The flush must precede the seek: these bytes belong at the end, and after the seek they
    // would land on the header.
    bool ok = flush(why);
    if (ok) {
        unsigned char h[kHeaderBytes];
        header(h, rate_, channels_, data_bytes_);
        if (::lseek(fd_, 0, SEEK_SET) != 0) {
            why = std::strerror(errno);
            ok = false;
        } else {
            ok = write_all(fd_, h, sizeof h, why);
        }
    }
    // Closes the descriptor whatever happened before, but keeps the first failure's text in why.
    if (::close(fd_) != 0 && ok) {
        why = std::strerror(errno);
        ok = false;
    }
    // Reset even after a failed close, so that the destructor does not close the same number
    // again.
    fd_ = -1;
    return ok;
}

}  // namespace sb
