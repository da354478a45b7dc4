#include "platform/sndfile/sndfile_decoder.hpp"

#include <sndfile.h>

#include <algorithm>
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
    const auto ch = static_cast<std::size_t>(info.channels);
    const auto max_frames = static_cast<std::size_t>(
        std::min(limit.seconds * info.samplerate, static_cast<double>(limit.frames)));
    // The header's frame count is only a hint (it can lie, or be unknown): read in blocks.
    if (info.frames > 0)
        out.samples.reserve(std::min(max_frames, static_cast<std::size_t>(info.frames)) * ch);
    std::size_t frames = 0;
    while (frames < max_frames) {
        const std::size_t want = std::min<std::size_t>(4096, max_frames - frames);
        out.samples.resize((frames + want) * ch);
        const sf_count_t got = sf_readf_float(f.get(), out.samples.data() + frames * ch, static_cast<sf_count_t>(want));
        if (got <= 0) break;
        frames += static_cast<std::size_t>(got);
    }
    out.samples.resize(frames * ch);
    if (frames == max_frames) {
        // One frame more tells a file cut at the limit from one that ends exactly there.
        std::vector<float> probe(ch);
        out.cut = sf_readf_float(f.get(), probe.data(), 1) > 0;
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
    out.channels = info.channels;
    out.rate = info.samplerate;
    return DecodeResult::ok;
}

}  // namespace sb
