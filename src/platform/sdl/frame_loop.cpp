#include "platform/sdl/frame_loop.hpp"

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
                    const std::function<bool(double start)>& frame, double max_lag_seconds) {
    LoopStats stats;
    const double max_lag = max_lag_seconds * clock.ticks_per_second();
    double deadline = clock.now();
    for (;;) {
        wait_until(clock, deadline);
        const Pace p = pace_frame(deadline, clock.now(), rate(), clock.ticks_per_second(), max_lag);
        if (p.resynced) ++stats.resyncs;
        if (!frame(p.start)) break;
        ++stats.frames;
        deadline = p.next;
    }
    return stats;
}

}  // namespace sb::sdl
