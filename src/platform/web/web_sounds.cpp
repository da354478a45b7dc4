/*
 * Serves samples stored earlier under their path: a lookup, checks of format and rate, then a copy
 * cut to the time limit. The stored entry stays until drop().
 */
#include "platform/web/web_sounds.hpp"

#include <algorithm>
#include <cmath>

namespace sb::web {

DecodeResult DecodedFiles::decode(const std::string& path, const DecodeLimit& limit, DecodedSound& out,
                                  std::string& why) {
    const auto it = files_.find(path);
    if (it == files_.end()) return DecodeResult::missing;
    const DecodedSound& s = it->second;
    if (s.channels <= 0 || s.rate <= 0) {
        why = "the page could not decode it";
        return DecodeResult::unreadable;
    }
    if (!limit.rate_allowed(s.rate)) {
        why = limit.rate_refused(s.rate);
        return DecodeResult::unreadable;
    }
    // Counted in frames: 96000 samples in 2 channels are 48000 frames, and a limit of 0.5 seconds
    // at 48000 Hz keeps 24000 and sets out.cut.
    const size_t have = s.samples.size() / static_cast<size_t>(s.channels);
    const double by_time = std::floor(limit.seconds * s.rate);
    // A negative double has no defined conversion to size_t, so it becomes zero frames.
    const size_t cap = by_time < 0 ? size_t{0} : static_cast<size_t>(by_time);
    const size_t frames = std::min(have, cap);
    out.channels = s.channels;
    out.rate = s.rate;
    out.cut = have > frames;
    out.samples.assign(s.samples.begin(), s.samples.begin() + static_cast<std::ptrdiff_t>(frames * s.channels));
    return DecodeResult::ok;
}

}  // namespace sb::web
