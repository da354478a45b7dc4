// resample.hpp: sample-rate conversion for sounds, done once when a sound is loaded (the
// mixer then plays samples as they are).
//
// A polyphase Kaiser-windowed sinc (beta 10, 32 zero crossings of the cut-off each side)
// with the taps precomputed in float. When the ratio of the rates in lowest terms,
// to/from = L/M, has a small L (44.1 -> 48 kHz is 160/147, 22.05 -> 48 kHz 320/147,
// 8 -> 48 kHz 6/1, 96 -> 48 kHz 1/2), the table holds the L exact phases; otherwise (a
// 44101 Hz file) it holds about 512 phases per zero crossing and blends the two nearest
// linearly. Every row sums to exactly 1, so a constant stays that constant at every phase.
//
// Quality, measured with full-scale tones against the lower of the two Nyquist
// frequencies (tests/sounds/resample_test.cpp checks a table of rate pairs):
// - pass band: flat within 0.001 dB up to 85% (20.4 kHz at 48 kHz), -6 dB at 94%;
// - stop band: from 104% on, aliases of a downsampled tone are 100 dB or more down (the
//   24-zero-crossing double-precision filter this replaced reached 86 dB from 105%);
// - images: an upsampled tone up to 85% comes out with everything else 108 dB down.
// Aliases that the transition band lets through fold to above 96% of the Nyquist
// frequency (23 kHz at 48 kHz). Before its first and after its last sample a sound counts
// as silence.
#pragma once

#include <cstddef>
#include <vector>

namespace sb {

class Resampler {
public:
    // Both rates must be positive; equal rates make run() a copy. The table grows with
    // the ratio of the rates (taps_per_phase is about 68 x from / to when downsampling):
    // the sound bank hands it rates of 8 to 384 kHz only.
    Resampler(int from_rate, int to_rate);

    int from_rate() const { return from_; }
    int to_rate() const { return to_; }
    std::size_t taps_per_phase() const { return taps_; }
    std::size_t phases() const { return phases_; }
    bool exact_phases() const { return exact_; }

    // round(in.size() * to / from) samples; output n sits at input time n * from / to.
    std::vector<float> run(const std::vector<float>& in) const;

private:
    int from_ = 0, to_ = 0;
    long long up_ = 1, down_ = 1;  // to/from in lowest terms
    std::size_t taps_ = 0;         // per phase
    std::size_t half_ = 0;         // taps before and after the output instant
    std::size_t phases_ = 0;       // rows in table_ (one more than steps when blended)
    bool exact_ = true;
    std::vector<float> table_;     // phases_ rows of taps_ taps
};

// One-off conversion: builds the table and runs it.
std::vector<float> resample(const std::vector<float>& in, int from_rate, int to_rate);

}  // namespace sb
