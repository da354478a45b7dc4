/*
 * Sends each play by the route chosen in start(): straight into the local mixer, or onto a list
 * that the page collects.
 */
#include "platform/web/web_audio.hpp"

#include <algorithm>

namespace sb::web {

void WebAudio::start(Output out, int64_t latency) {
    out_ = out;
    latency_ = latency;
    running_ = true;
}

void WebAudio::play(int asset) {
    if (!running_) return;
    if (out_ == Output::here) {
        mixer_.play(asset, onset_);
    } else {
        posts_.push_back(asset);
        posts_.push_back(static_cast<double>(onset_));
    }
}

const float* WebAudio::render(int frames) {
    const size_t n = static_cast<size_t>(std::max(frames, 0)) * audio_settings::kChannels;
    if (out_buffer_.size() < n) out_buffer_.resize(n);
    mixer_.mix(out_buffer_.data(), static_cast<size_t>(std::max(frames, 0)));
    return out_buffer_.data();
}

size_t WebAudio::take_posts() {
    // Swapping leaves posts_ free for new plays while the page reads handed_; six doubles there
    // mean three plays.
    handed_.swap(posts_);
    posts_.clear();
    return handed_.size() / 2;
}

}  // namespace sb::web
