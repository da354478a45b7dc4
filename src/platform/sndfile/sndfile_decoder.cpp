#include "platform/sndfile/sndfile_decoder.hpp"

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <system_error>
#include <vector>

namespace sb {

namespace {

struct Closer {
    void operator()(SNDFILE* f) const { sf_close(f); }
};
using File = std::unique_ptr<SNDFILE, Closer>;

}  // namespace

DecodeResult SndfileDecoder::decode(const std::string& path, const DecodeLimit& limit, DecodedSound& out,
                                    std::string& why) {
    out = DecodedSound{};
    namespace fs = std::filesystem;
    std::error_code ec;
    // Something that stands there but is no regular file (a directory, a FIFO, a device,
    // a link to one, a link loop) is unreadable, never opened; only nothing is missing.
    const fs::file_status own = fs::symlink_status(path, ec);
    if (ec || !fs::exists(own)) {
        why = "no such file";
        return DecodeResult::missing;
    }
    const fs::file_status target = fs::status(path, ec);
    if (ec || !fs::is_regular_file(target)) {
        why = ec ? "not a regular file: " + ec.message()
                 : fs::is_directory(target) ? "a directory, not a sound file" : "not a regular file";
        return DecodeResult::unreadable;
    }
    SF_INFO info{};
    File f(sf_open(path.c_str(), SFM_READ, &info));
    if (!f) {
        why = sf_strerror(nullptr);
        return DecodeResult::unreadable;
    }
    if (info.channels <= 0 || info.samplerate <= 0) {
        why = "no audio in it";
        return DecodeResult::unreadable;
    }
    if (!limit.rate_allowed(info.samplerate)) {
        why = limit.rate_refused(info.samplerate);
        return DecodeResult::unreadable;
    }
    const auto ch = static_cast<std::size_t>(info.channels);
    const auto max_frames = static_cast<std::size_t>(std::max(0.0, std::floor(limit.seconds * info.samplerate)));
    // The header's frame count is only a hint (it can lie, or be unknown): read in blocks,
    // each averaged into one channel at once, so that memory follows the length alone.
    if (info.frames > 0) out.samples.reserve(std::min(max_frames, static_cast<std::size_t>(info.frames)));
    const std::size_t block_frames = std::max<std::size_t>(64, 65536 / ch);
    std::vector<float> block(block_frames * ch);
    std::size_t frames = 0;
    while (frames < max_frames) {
        const std::size_t want = std::min(block_frames, max_frames - frames);
        const sf_count_t got = sf_readf_float(f.get(), block.data(), static_cast<sf_count_t>(want));
        if (got <= 0) break;
        const auto n = static_cast<std::size_t>(got);
        if (ch == 1) {
            out.samples.insert(out.samples.end(), block.begin(), block.begin() + static_cast<std::ptrdiff_t>(n));
        } else {
            for (std::size_t k = 0; k < n; ++k) {
                // Summed in double: the loudest floats of many channels overflow a float sum.
                double sum = 0;
                for (std::size_t c = 0; c < ch; ++c) sum += block[k * ch + c];
                out.samples.push_back(static_cast<float>(sum / static_cast<double>(ch)));
            }
        }
        frames += n;
    }
    if (frames == max_frames) {
        // One frame more tells a file cut at the limit from one that ends exactly there.
        out.cut = sf_readf_float(f.get(), block.data(), 1) > 0;
    }
    const int err = sf_error(f.get());
    if (err != SF_ERR_NO_ERROR) {
        why = sf_error_number(err);
        return DecodeResult::unreadable;
    }
    if (frames == 0) {
        why = "no audio in it";
        return DecodeResult::unreadable;
    }
    out.channels = 1;
    out.rate = info.samplerate;
    return DecodeResult::ok;
}

bool SndfileDecoder::peak(const std::string& path, double& out, std::string& why) {
    SF_INFO info{};
    File f(sf_open(path.c_str(), SFM_READ, &info));
    if (!f || info.channels <= 0) {
        why = f ? "no audio in it" : sf_strerror(nullptr);
        return false;
    }
    // Floats as the decoder gives them, unclipped: what a fixed-point player would clip.
    std::vector<float> block(static_cast<size_t>(info.channels) * 8192);
    double most = 0;
    for (sf_count_t n; (n = sf_readf_float(f.get(), block.data(), 8192)) > 0;)
        for (size_t i = 0; i < static_cast<size_t>(n) * static_cast<size_t>(info.channels); ++i)
            most = std::max(most, static_cast<double>(std::fabs(block[i])));
    out = most;
    return true;
}

}  // namespace sb
