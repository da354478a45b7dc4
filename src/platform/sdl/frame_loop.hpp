// frame_loop.hpp: the one place that owns pacing. Frames run at the app's rate, each
// to its deadline on a clock (the audio device's sample clock when a device runs,
// otherwise the performance counter), with deadlines accumulated by pace_frame() so
// the loop never drifts and resynchronises after a stall. The loop body is a
// callable, so a host that must drive frames itself (a browser, a phone's main loop)
// can call it directly. Between frames it can hand the display's refreshes to a second
// callable, which draws and never runs the app. Relies on SDL2 timers.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <functional>

#include "platform/audio.hpp"
#include "platform/pacer.hpp"

namespace sb::sdl {

class LoopClock {
public:
    virtual ~LoopClock() = default;
    virtual double now() = 0;  // ticks
    virtual double ticks_per_second() const = 0;
};

// The performance counter in ticks of a nominal sample rate.
class CounterClock final : public LoopClock {
public:
    explicit CounterClock(double ticks_per_second)
        : tps_(ticks_per_second), origin_(SDL_GetPerformanceCounter()),
          freq_(static_cast<double>(SDL_GetPerformanceFrequency())) {}
    double now() override { return static_cast<double>(SDL_GetPerformanceCounter() - origin_) / freq_ * tps_; }
    double ticks_per_second() const override { return tps_; }

private:
    double tps_;
    uint64_t origin_;
    double freq_;
};

struct LoopStats {
    long long frames = 0;
    long long resyncs = 0;
    long long refreshes = 0;  // drawings between frames
};

// The display's refreshes between the app's frames, when the tempo's frame rate is below
// the display's: draw(start, period, true) runs about every `seconds` after a frame, with
// that frame's ideal start and length on the clock, until the next frame is less than
// half a refresh away (which then shows it). With `on_input`, the waits end early when
// the window has events, and draw(start, period, false) takes them at once. False from
// draw() stops the loop.
struct Refreshes {
    double seconds = 0;  // 0: nothing between frames
    std::function<bool(double start, double period, bool refresh)> draw;
    bool on_input = false;
};

// Sleeps until the clock reaches t or the window has an event; true for an event.
bool wait_until_input(LoopClock& clock, double t);

// Sleeps until the clock reaches t.
void wait_until(LoopClock& clock, double t);

// Runs frame(start) until it returns false; start is the frame's ideal start on the
// clock. rate() is read as each frame begins: it is that frame's own rate.
LoopStats run_paced(LoopClock& clock, const std::function<double()>& rate,
                    const std::function<bool(double start)>& frame, const Refreshes& between = {},
                    double max_lag_seconds = audio_settings::kMaxLagSeconds);

}  // namespace sb::sdl
