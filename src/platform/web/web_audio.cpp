#include "platform/web/web_audio.hpp"

#include <algorithm>

namespace sb::web {

void WebAudio::start(int block_frames, int64_t latency) {
    block_ = std::max(block_frames, 1);
    latency_ = latency;
    out_.assign(static_cast<size_t>(block_) * audio_settings::kChannels, 0.0f);
    running_ = true;
}

void WebAudio::play(int asset) {
    if (running_) mixer_.play(asset, onset_);
}

const float* WebAudio::render(int frames) {
    const size_t n = static_cast<size_t>(std::max(frames, 0)) * audio_settings::kChannels;
    if (out_.size() < n) out_.resize(n);
    mixer_.mix(out_.data(), static_cast<size_t>(std::max(frames, 0)));
    return out_.data();
}

}  // namespace sb::web
