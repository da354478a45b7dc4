/*
 * Decodes 16-bit PCM WAV files with plain stream reads. decode() checks that the path is a regular
 * file, reads the 12-byte RIFF header, then walks the chunks, taking channels and rate from "fmt "
 * and skipping others, until "data" ends the walk. The samples are read in one go, up to the
 * limit, and averaged into one channel.
 */
#include "platform/wav_reader.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <vector>

namespace sb {
namespace {

// Built byte by byte, so neither host byte order nor alignment matters. Widening before the shift
// keeps a top byte of 0x80 or more from overflowing an int.
uint32_t le32(const unsigned char* p) {
    return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}
uint16_t le16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

}  // namespace

DecodeResult PcmWavDecoder::decode(const std::string& path, const DecodeLimit& limit, DecodedSound& out,
                                   std::string& why) {
    out = DecodedSound{};
    struct stat st {};
    // lstat looks at a link itself, so a dangling link is not missing: it fails the stat below and
    // is unreadable. Both checks precede the opening, which could block on a FIFO.
    if (::lstat(path.c_str(), &st) != 0) {
        why = "no such file";
        return DecodeResult::missing;
    }
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
        why = "not a regular file";
        return DecodeResult::unreadable;
    }
    std::ifstream f(path, std::ios::binary);
    unsigned char riff[12];
    if (!f.read(reinterpret_cast<char*>(riff), sizeof riff) || std::memcmp(riff, "RIFF", 4) != 0 ||
        std::memcmp(riff + 8, "WAVE", 4) != 0) {
        why = "not a WAV file";
        return DecodeResult::unreadable;
    }
    int channels = 0, rate = 0;
    // The chunks up to "data": "fmt " must come first and say 16-bit PCM.
    for (;;) {
        unsigned char head[8];
        if (!f.read(reinterpret_cast<char*>(head), sizeof head)) {
            why = "no audio in it";
            return DecodeResult::unreadable;
        }
        const uint32_t size = le32(head + 4);
        if (std::memcmp(head, "fmt ", 4) == 0) {
            unsigned char fmt[16];
            if (size < 16 || !f.read(reinterpret_cast<char*>(fmt), sizeof fmt)) {
                why = "a damaged WAV header";
                return DecodeResult::unreadable;
            }
            // Format tag 1 is plain PCM; the extensible tag is refused even when its samples are
            // 16-bit.
            if (le16(fmt) != 1 || le16(fmt + 14) != 16) {
                why = "not 16-bit PCM, which is all this reader reads";
                return DecodeResult::unreadable;
            }
            channels = le16(fmt + 2);
            rate = static_cast<int>(le32(fmt + 4));
            // Skips what a longer "fmt " chunk holds beyond 16 bytes, plus the pad byte that
            // follows a chunk of odd size: 18 gives 2 bytes to skip.
            f.seekg(static_cast<std::streamoff>(size - 16 + (size & 1)), std::ios::cur);
            continue;
        }
        if (std::memcmp(head, "data", 4) != 0) {
            f.seekg(static_cast<std::streamoff>(size + (size & 1)), std::ios::cur);
            continue;
        }
        // Still 0 when no "fmt " came before "data"; this also keeps the division below from
        // dividing by zero.
        if (channels <= 0) {
            why = "no audio in it";
            return DecodeResult::unreadable;
        }
        if (!limit.rate_allowed(rate)) {
            why = limit.rate_refused(rate);
            return DecodeResult::unreadable;
        }
        const auto ch = static_cast<std::size_t>(channels);
        // Whole frames the header claims. With 8000000 bytes of stereo at 44100 Hz, have is
        // 2000000; a 30 s limit makes frames 1323000 and cut true.
        const std::size_t have = size / (2 * ch);
        const auto max_frames = static_cast<std::size_t>(std::max(0.0, std::floor(limit.seconds * rate)));
        const std::size_t frames = std::min(have, max_frames);
        std::vector<unsigned char> bytes(frames * ch * 2);
        f.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        // A file shorter than its header claims yields the whole frames it really has.
        const auto got = static_cast<std::size_t>(f.gcount()) / (2 * ch);
        out.samples.reserve(got);
        for (std::size_t k = 0; k < got; ++k) {
            // The cast to int16_t restores the sign: 0x8000 gives -1, 0x4000 gives 0.5.
            const auto s = [&](std::size_t c) {
                return static_cast<float>(static_cast<int16_t>(le16(&bytes[2 * (k * ch + c)]))) * (1.0f / 32768.0f);
            };
            if (ch == 1) {
                out.samples.push_back(s(0));
                continue;
            }
            // Summed in double, as the desktop's decoder sums them.
            double sum = 0;
            for (std::size_t c = 0; c < ch; ++c) sum += s(c);
            out.samples.push_back(static_cast<float>(sum / static_cast<double>(ch)));
        }
        if (got == 0) {
            why = "no audio in it";
            return DecodeResult::unreadable;
        }
        out.cut = got == max_frames && have > max_frames;
        out.channels = 1;
        out.rate = rate;
        return DecodeResult::ok;
    }
}

}  // namespace sb
