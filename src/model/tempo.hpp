// tempo.hpp: the tempo rule. The tempo is the app's frame rate: tempo level L (1..10)
// runs the app at 5 x (L + 1) frames per second, 10 to 55, in steps of 5.
#pragma once

#include "model/defaults.hpp"

namespace sb {

constexpr int kMinTempoLevel = 1, kMaxTempoLevel = 10;
constexpr double kMinFrameRate = 10, kMaxFrameRate = 55, kFrameRateStep = 5;

constexpr double frame_rate_of_level(int level) { return kFrameRateStep * (level + 1); }
constexpr bool tempo_level_valid(long long level) { return level >= kMinTempoLevel && level <= kMaxTempoLevel; }

// The one rule for the frame rate: 10..55, and one that is not a number is the launch
// rate. Every writer keeps the record inside it (a slot file's value is brought into it,
// a beat code outside it is refused, the tempo controls stop on its bounds), and whatever
// paces frames reads the record through it again, so that a value that slipped past
// could neither stop nor flood the loop.
constexpr double frame_rate_in_range(double rate) {
    if (!(rate == rate)) return defaults::kFrameRate;
    return rate < kMinFrameRate ? kMinFrameRate : rate > kMaxFrameRate ? kMaxFrameRate : rate;
}

// The level of a frame rate, looked up by exact value; 0 when it has none.
constexpr double tempo_level(double frame_rate) {
    for (int level = kMinTempoLevel; level <= kMaxTempoLevel; ++level)
        if (frame_rate == frame_rate_of_level(level)) return level;
    return 0;
}

}  // namespace sb
