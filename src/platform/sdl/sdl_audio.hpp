// sdl_audio.hpp: the audio device. Opens the default output (48 kHz float stereo, 512
// frame buffers; SDL converts if the hardware differs), pulls the mixer from the
// device callback, and exposes the device's sample clock (samples consumed by the
// callback, interpolated between callbacks with the performance counter) so the frame
// loop can be paced from it. Plays of a frame start at the frame's onset sample,
// which the loop sets before running the frame.
// Relies on SDL2 audio and platform/mixer. Limits: one device; no device means plays
// are dropped and the loop paces itself by the performance counter.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "platform/audio.hpp"
#include "platform/mixer.hpp"
#include "platform/sdl/handles.hpp"

namespace sb::sdl {

using audio_settings::kBufferFrames;
using audio_settings::kSampleRate;

class SdlAudio final : public Audio {
public:
    SdlAudio();
    ~SdlAudio() override;
    SdlAudio(const SdlAudio&) = delete;
    SdlAudio& operator=(const SdlAudio&) = delete;

    // False (with error()) when no device can be opened.
    bool open();
    bool running() const { return dev_ != 0; }
    const std::string& error() const { return error_; }
    Mixer& mixer() { return mixer_; }
    // Starts the callback; sounds must be set on the mixer before.
    void start();
    // Stops and restarts the callback (the app in the background): the sample clock stands
    // still meanwhile, so the frame loop resumes on it without a burst. The output ramps
    // down before the stop (pause() waits for it, half a second at most) and up after the
    // start, so neither clicks.
    void pause();

    // Samples the device has consumed, as of now; monotonic.
    double clock();
    int sample_rate() const { return mixer_.sample_rate(); }
    int buffer_frames() const { return buffer_; }
    // The constant distance from a frame's ideal start to its sounds' onset: one
    // buffer already handed to the device plus room for a late wake-up of the loop.
    int64_t latency() const { return latency_; }

    void set_frame_onset(int64_t sample) { onset_ = sample; }
    void play(int asset) override;

    // Longest wall time between two callbacks, in seconds.
    double max_callback_gap() const { return max_gap_.load(); }

private:
    static void callback(void* self, Uint8* stream, int len);
    void fill(float* out, size_t frames);

    SdlInit init_{SDL_INIT_AUDIO};
    SDL_AudioDeviceID dev_ = 0;
    std::string error_;
    Mixer mixer_{kSampleRate, audio_settings::kChannels};
    int buffer_ = kBufferFrames;
    int64_t latency_ = 0;
    int64_t onset_ = 0;
    // The last callback: stream time it started at and when (performance counter),
    // published as a pair under a sequence number.
    std::atomic<uint32_t> seq_{0};
    std::atomic<int64_t> cb_start_{0}, cb_frames_{0};
    std::atomic<uint64_t> cb_when_{0};
    std::atomic<double> max_gap_{0};
    double last_clock_ = 0;
};

}  // namespace sb::sdl
