// resample.hpp: sample-rate conversion for loaded sounds.
#pragma once

#include <vector>

namespace sb {

// Band-limited resampling by a Kaiser-windowed sinc (24 zero crossings each side, cut-off
// at 94% of the lower Nyquist frequency, so images and aliases are some 80 dB down).
// The output has round(in.size() * to_rate / from_rate) samples; equal rates copy.
std::vector<float> resample(const std::vector<float>& in, int from_rate, int to_rate);

}  // namespace sb
