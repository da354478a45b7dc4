#include "sounds/resample.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

constexpr double kPi = 3.14159265358979323846;

std::vector<float> tone(double hz, int rate, std::size_t n, double amp) {
    std::vector<float> v(n);
    for (std::size_t i = 0; i < n; ++i) v[i] = static_cast<float>(amp * std::sin(2 * kPi * hz * static_cast<double>(i) / rate));
    return v;
}

TEST(Resample, KeepsInBandTonesClean) {
    struct Case {
        int from, to;
        double hz;
    };
    for (const Case c : {Case{48000, 44100, 1000}, Case{22050, 44100, 3000}, Case{44100, 48000, 9000},
                         Case{96000, 44100, 15000}}) {
        SCOPED_TRACE(std::to_string(c.from) + " -> " + std::to_string(c.to) + " at " + std::to_string(c.hz));
        const auto in = tone(c.hz, c.from, static_cast<std::size_t>(c.from / 4), 0.8);
        const auto out = sb::resample(in, c.from, c.to);
        ASSERT_EQ(out.size(), static_cast<std::size_t>(std::llround(static_cast<double>(in.size()) * c.to / c.from)));
        double err = 0;
        // Away from the ends, where the kernel runs off the signal.
        for (std::size_t n = 400; n + 400 < out.size(); ++n)
            err = std::max(err, std::fabs(out[n] - 0.8 * std::sin(2 * kPi * c.hz * static_cast<double>(n) / c.to)));
        EXPECT_LT(err, 1e-3);  // -58 dB re the tone
    }
}

TEST(Resample, RemovesWhatTheNewRateCannotHold) {
    // 15 kHz is above the 11.025 kHz Nyquist of 22.05 kHz: it must vanish, not alias.
    const auto out = sb::resample(tone(15000, 48000, 12000, 0.8), 48000, 22050);
    double sq = 0;
    for (std::size_t n = 400; n + 400 < out.size(); ++n) sq += out[n] * out[n];
    EXPECT_LT(std::sqrt(sq / static_cast<double>(out.size() - 800)), 0.8 / std::sqrt(2.0) * 1e-3);  // -60 dB
}

TEST(Resample, SameRateIsACopy) {
    const auto in = tone(440, 44100, 1000, 0.5);
    EXPECT_EQ(sb::resample(in, 44100, 44100), in);
}

}  // namespace
