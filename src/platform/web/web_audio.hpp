// web_audio.hpp: the audio device of the page: WebAudio pulls blocks from the same mixer
// the desktop uses (a ScriptProcessorNode calls render() on the page's main thread), at
// 48 kHz float stereo. The page starts it on the first tap, as browsers require; until
// then plays are dropped and the frame loop runs on the page's own clock. Plays of a
// frame start at the frame's onset sample, which the loop sets before running the frame.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/audio.hpp"
#include "platform/mixer.hpp"

namespace sb::web {

class WebAudio final : public Audio {
public:
    WebAudio() : mixer_(audio_settings::kSampleRate, audio_settings::kChannels) {}

    Mixer& mixer() { return mixer_; }
    // The device runs from now on, pulling blocks of up to `block_frames`: the onset of a
    // frame lies `latency` samples after its ideal start on the stream clock, beyond the
    // blocks that WebAudio renders ahead and room for a late animation callback.
    void start(int block_frames, int64_t latency);
    bool running() const { return running_; }
    int block_frames() const { return block_; }
    int64_t latency() const { return latency_; }

    void set_frame_onset(int64_t sample) { onset_ = sample; }
    void play(int asset) override;

    // The next `frames` frames of the stream (interleaved), valid until the next call.
    const float* render(int frames);

private:
    Mixer mixer_;
    bool running_ = false;
    int block_ = 0;
    int64_t latency_ = 0;
    int64_t onset_ = 0;
    std::vector<float> out_;
};

}  // namespace sb::web
