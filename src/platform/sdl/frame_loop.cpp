#include "platform/sdl/frame_loop.hpp"

#include <algorithm>
#include <cmath>

namespace sb::sdl {

void wait_until(LoopClock& clock, double t) {
    for (;;) {
        const double left = (t - clock.now()) / clock.ticks_per_second();
        if (left <= 0) return;
        // Sleep most of the way, then in single milliseconds: SDL_Delay may oversleep.
        const double ms = left * 1000;
        SDL_Delay(ms > 2 ? static_cast<Uint32>(ms - 1) : 1);
    }
}

LoopStats run_paced(LoopClock& clock, const std::function<double()>& rate,
                    const std::function<bool(double start)>& frame, const Refreshes& between,
                    double max_lag_seconds) {
    LoopStats stats;
    const double max_lag = max_lag_seconds * clock.ticks_per_second();
    const double refresh = between.draw ? between.seconds * clock.ticks_per_second() : 0;
    double deadline = clock.now();
    for (;;) {
        wait_until(clock, deadline);
        const Pace p = pace_frame(deadline, clock.now(), rate(), clock.ticks_per_second(), max_lag);
        if (p.resynced) ++stats.resyncs;
        if (!frame(p.start)) break;
        ++stats.frames;
        deadline = p.next;
        if (!between.draw) continue;
        // Refreshes count from when the frame was shown; one due less than half a
        // refresh before the next frame is left to that frame.
        double at = refresh > 0 ? clock.now() + refresh : deadline;
        for (;;) {
            const bool refreshing = at + refresh / 2 < deadline;
            const double until = refreshing ? at : deadline;
            const bool input = between.on_input ? wait_until_input(clock, until) : (wait_until(clock, until), false);
            // Input just as the frame is due is the frame's to take.
            if (clock.now() >= deadline || (!input && !refreshing)) break;
            if (!between.draw(p.start, p.next - p.start, !input)) return stats;
            if (input) continue;
            ++stats.refreshes;
            // After a slow drawing, the next refresh from now rather than a catch-up.
            at = std::max(at + refresh, clock.now() + refresh / 2);
        }
    }
    return stats;
}

bool wait_until_input(LoopClock& clock, double t) {
    for (;;) {
        const double left = (t - clock.now()) / clock.ticks_per_second();
        if (left <= 0) return false;
        // One wait to the time, rounded up to the millisecond, rather than most of the
        // way and then a millisecond at a time: each wake-up takes the window's events
        // (a round trip to the display server), and a frame up to a millisecond late
        // sounds the same (its sounds are placed by its ideal start, well inside the
        // device's latency).
        const int ms = std::max(1, static_cast<int>(std::ceil(left * 1000)));
        if (SDL_WaitEventTimeout(nullptr, ms) == 1) return true;
    }
}

}  // namespace sb::sdl
