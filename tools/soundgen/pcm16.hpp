// pcm16.hpp: a finished sample as the bank stores it, a signed 16-bit step. One rule for
// the WAV files the desktop reads and the samples the page makes itself, so that both
// hold the same numbers.
#pragma once

#include <cmath>
#include <cstdint>

namespace sg {

// x in [-1, 1] (clipped beyond), rounded to the nearest of 32767 steps a side.
inline std::int16_t pcm16(double x) {
    const double c = x > 1.0 ? 1.0 : (x < -1.0 ? -1.0 : x);
    return static_cast<std::int16_t>(std::lround(c * 32767.0));
}

}  // namespace sg
