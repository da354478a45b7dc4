// tick_pacer.hpp: the frame loop of a host that is called back rather than looping itself
// (a browser's animation frames). Each callback brings the clock's reading, and every
// frame whose deadline has come runs then, at its ideal start: deadlines follow
// pace_frame() (platform/pacer.hpp) exactly as the desktop loop's do, so the sounds of a
// 55 fps tempo start on their frames' exact samples whatever the display's refresh. A frame
// more than max_lag late resynchronises the timeline instead of running the missed frames
// in a burst. A new clock (the audio clock taking over from the page's own when sound
// starts) restarts the timeline at its reading.
#pragma once

#include <cstdint>

#include "platform/audio.hpp"
#include "platform/pacer.hpp"

namespace sb::web {

class TickPacer {
public:
    explicit TickPacer(double ticks_per_second, double max_lag_seconds = audio_settings::kMaxLagSeconds)
        : tps_(ticks_per_second), max_lag_(max_lag_seconds * ticks_per_second) {}

    // Runs frame(start) for each frame due by `now` on clock `clock`; rate() is read as
    // each frame begins (that frame's own rate). Returns the frames run, or -1 when a
    // frame returned false (the app is to stop).
    template <class Rate, class Frame>
    int tick(double now, int clock, Rate&& rate, Frame&& frame) {
        if (clock != clock_) {
            clock_ = clock;
            deadline_ = now;
        }
        int ran = 0;
        while (now >= deadline_) {
            const Pace p = pace_frame(deadline_, now, rate(), tps_, max_lag_);
            if (p.resynced) ++resyncs_;
            if (!frame(p.start)) return -1;
            deadline_ = p.next;
            ++ran;
        }
        return ran;
    }

    long long resyncs() const { return resyncs_; }
    double deadline() const { return deadline_; }

private:
    double tps_, max_lag_;
    int clock_ = -1;
    double deadline_ = 0;
    long long resyncs_ = 0;
};

}  // namespace sb::web
