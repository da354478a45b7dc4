// web_audio.hpp: the audio device of the page, at 48 kHz float stereo, on the same mixer
// the desktop uses. Two ways out, chosen when the page starts the sound:
//   - worklet: the stream is rendered on the browser's audio thread by an AudioWorklet
//     running its own copy of the mixer (web/mixer_worklet.js, mixer.wasm); a frame's
//     plays are kept here and the page posts them to it after the frame, each with its
//     start sample. The mixer here holds no sounds.
//   - here: a ScriptProcessorNode on the page's main thread calls render() (where there
//     is no worklet: an insecure context, an old browser).
// The page starts it on the first tap, as browsers require; until then plays are dropped
// and the frame loop runs on the page's own clock. Plays of a frame start at the frame's
// onset sample, which the loop sets before running the frame.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/audio.hpp"
#include "platform/mixer.hpp"

namespace sb::web {

class WebAudio final : public Audio {
public:
    enum class Output { worklet, here };

    WebAudio() : mixer_(audio_settings::kSampleRate, audio_settings::kChannels) {}

    Mixer& mixer() { return mixer_; }
    // The device runs from now on, the stream rendered by `out`: the onset of a frame lies
    // `latency` samples after its ideal start on the stream clock, beyond what the device
    // renders ahead and room for a late animation callback.
    void start(Output out, int64_t latency);
    bool running() const { return running_; }
    Output output() const { return out_; }
    int64_t latency() const { return latency_; }

    void set_frame_onset(int64_t sample) { onset_ = sample; }
    void play(int asset) override;

    // Output::here: the next `frames` frames of the stream (interleaved), valid until the
    // next call.
    const float* render(int frames);

    // Output::worklet: the plays since the last call, as pairs (asset, start sample) from
    // posted(), valid until the next call; returns how many.
    size_t take_posts();
    const double* posted() const { return handed_.data(); }

private:
    Mixer mixer_;
    bool running_ = false;
    Output out_ = Output::here;
    int64_t latency_ = 0;
    int64_t onset_ = 0;
    std::vector<float> out_buffer_;
    std::vector<double> posts_, handed_;
};

}  // namespace sb::web
