#include "platform/sdl/sdl_audio.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

#if defined(__unix__)
#include <fcntl.h>
#include <unistd.h>
#endif

namespace sb::sdl {
namespace {

// The sound library underneath SDL writes its own lines to stderr while it looks for a
// device (eight of them when there is none); the app says what matters in one line.
class QuietStderr {
public:
    QuietStderr() {
#if defined(__unix__) && !defined(__ANDROID__)
        std::fflush(stderr);
        saved_ = ::dup(STDERR_FILENO);
        const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (saved_ >= 0 && null >= 0) ::dup2(null, STDERR_FILENO);
        if (null >= 0) ::close(null);
#endif
    }
    ~QuietStderr() {
#if defined(__unix__) && !defined(__ANDROID__)
        std::fflush(stderr);
        if (saved_ >= 0) {
            ::dup2(saved_, STDERR_FILENO);
            ::close(saved_);
        }
#endif
    }
    QuietStderr(const QuietStderr&) = delete;
    QuietStderr& operator=(const QuietStderr&) = delete;

private:
    int saved_ = -1;
};

}  // namespace

SdlAudio::SdlAudio() = default;

SdlAudio::~SdlAudio() {
    if (dev_) SDL_CloseAudioDevice(dev_);
}

bool SdlAudio::open() {
    if (!init_.ok()) {
        error_ = SDL_GetError();
        return false;
    }
    SDL_AudioSpec want{}, have{};
    want.freq = kSampleRate;
    want.format = AUDIO_F32SYS;
    want.channels = audio_settings::kChannels;
    want.samples = kBufferFrames;
    want.callback = &SdlAudio::callback;
    want.userdata = this;
    // No changes allowed: SDL converts to whatever the hardware wants, so the mixer
    // always works at 48 kHz float stereo with at most 512 frames per pull.
    {
        const QuietStderr quiet;
        dev_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    }
    if (dev_ == 0) {
        error_ = SDL_GetError();
        return false;
    }
    buffer_ = std::min<int>(have.samples, kBufferFrames);
    latency_ = buffer_ + audio_settings::kWakeUpRoomFrames;
    return true;
}

void SdlAudio::start() {
    if (!dev_) return;
    // Back from a pause, the output ramps up from silence: voices went on mid-sound.
    mixer_.set_hushed(false);
    SDL_PauseAudioDevice(dev_, 0);
}

void SdlAudio::pause() {
    if (!dev_) return;
    // A device stopped mid-sound clicks: the output ramps down first (the callback's next
    // buffer), then the device stops. Waited for half a second at most.
    mixer_.set_hushed(true);
    for (int ms = 0; ms < 500 && !mixer_.hushed(); ++ms) SDL_Delay(1);
    // The clock stops at the end of the last buffer handed over, and goes on from there.
    SDL_PauseAudioDevice(dev_, 1);
}

void SdlAudio::callback(void* self, Uint8* stream, int len) {
    auto* a = static_cast<SdlAudio*>(self);
    a->fill(reinterpret_cast<float*>(stream), static_cast<size_t>(len) / (sizeof(float) * 2));
}

void SdlAudio::fill(float* out, size_t frames) {
    const uint64_t now = SDL_GetPerformanceCounter();
    const uint64_t before = cb_when_.load(std::memory_order_relaxed);
    if (before != 0) {
        const double gap = static_cast<double>(now - before) / static_cast<double>(SDL_GetPerformanceFrequency());
        if (gap > max_gap_.load(std::memory_order_relaxed)) max_gap_.store(gap, std::memory_order_relaxed);
    }
    const int64_t start = mixer_.time();
    seq_.fetch_add(1, std::memory_order_acq_rel);  // odd: being written
    cb_start_.store(start, std::memory_order_relaxed);
    cb_frames_.store(static_cast<int64_t>(frames), std::memory_order_relaxed);
    cb_when_.store(now, std::memory_order_relaxed);
    seq_.fetch_add(1, std::memory_order_acq_rel);
    mixer_.mix(out, frames);
}

double SdlAudio::clock() {
    int64_t start = 0, frames = 0;
    uint64_t when = 0;
    for (;;) {
        const uint32_t s0 = seq_.load(std::memory_order_acquire);
        if (s0 & 1) continue;
        start = cb_start_.load(std::memory_order_relaxed);
        frames = cb_frames_.load(std::memory_order_relaxed);
        when = cb_when_.load(std::memory_order_relaxed);
        if (seq_.load(std::memory_order_acquire) == s0) break;
    }
    if (when == 0) return last_clock_;
    // Between callbacks the device plays the buffer it was given; never count past it.
    const double elapsed = static_cast<double>(SDL_GetPerformanceCounter() - when) /
                           static_cast<double>(SDL_GetPerformanceFrequency()) * sample_rate();
    const double c = static_cast<double>(start) + std::min(elapsed, static_cast<double>(frames));
    last_clock_ = std::max(last_clock_, c);
    return last_clock_;
}

void SdlAudio::play(int asset) {
    if (dev_) mixer_.play(asset, onset_);
}

}  // namespace sb::sdl
