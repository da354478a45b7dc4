// pacer.hpp: when frames run. Pure arithmetic on a clock counted in ticks (audio
// samples when a device runs, otherwise the performance counter scaled to samples):
// each frame has an ideal start, and the next deadline is that start plus one period
// of the frame's own rate, accumulated as a double so that nothing drifts. A frame
// that starts more than `max_lag` late resynchronises the timeline to the clock
// instead of running the missed frames in a burst.
#pragma once

#include <cmath>
#include <cstdint>

namespace sb {

struct Pace {
    double start;   // the frame's ideal start time
    double next;    // the next frame's deadline
    bool resynced;  // the timeline was moved to the clock
};

// deadline: when this frame was due; now: the clock as it begins; rate: this
// frame's own frame rate (a change made during the frame applies to the next one).
inline Pace pace_frame(double deadline, double now, double rate, double ticks_per_second, double max_lag) {
    const bool resync = now - deadline > max_lag;
    const double start = resync ? now : deadline;
    return Pace{start, start + ticks_per_second / rate, resync};
}

// The stream sample at which the sounds of a frame starting at `start` begin.
inline int64_t onset_sample(double start, int64_t latency) { return std::llround(start) + latency; }

}  // namespace sb
