// tempo.hpp: the tempo rule. The tempo is the app's frame rate: tempo level L (1..10)
// runs the app at 5 x (L + 1) frames per second, 10 to 55, in steps of 5.
#pragma once

#include "model/defaults.hpp"

namespace sb {

constexpr int kMinTempoLevel = 1, kMaxTempoLevel = 10;
constexpr double kMinFrameRate = 10, kMaxFrameRate = 55, kFrameRateStep = 5;

constexpr double frame_rate_of_level(int level) { return kFrameRateStep * (level + 1); }
constexpr bool tempo_level_valid(long long level) { return level >= kMinTempoLevel && level <= kMaxTempoLevel; }

// A frame rate that only a hand-edited save file can hold, brought into 10..55 so
// that the frame loop can neither stop nor spin; one that is not a number becomes the
// launch rate.
constexpr double frame_rate_in_range(double rate) {
    if (!(rate == rate)) return defaults::kFrameRate;
    return rate < kMinFrameRate ? kMinFrameRate : rate > kMaxFrameRate ? kMaxFrameRate : rate;
}

// One tempo step from `rate`, faster or slower. A rate off the table (only a hand-edited
// save file holds one, such as 52.5) steps by 5 like any other, but never past 10 or 55:
// the step that would pass a bound stops on it.
constexpr double stepped_frame_rate(double rate, bool faster) {
    const double next = rate + (faster ? kFrameRateStep : -kFrameRateStep);
    return next < kMinFrameRate ? kMinFrameRate : next > kMaxFrameRate ? kMaxFrameRate : next;
}

// The level of a frame rate, looked up by exact value; 0 when it has none.
constexpr double tempo_level(double frame_rate) {
    for (int level = kMinTempoLevel; level <= kMaxTempoLevel; ++level)
        if (frame_rate == frame_rate_of_level(level)) return level;
    return 0;
}

}  // namespace sb
