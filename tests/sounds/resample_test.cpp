#include "sounds/resample.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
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

// Least-squares fit of a sine and cosine at hz over the middle three quarters of y: the
// amplitude found, and the RMS of what the fit leaves (images, aliases, noise).
struct Fit {
    double amp, residual;
};
Fit fit_tone(const std::vector<float>& y, double hz, int rate) {
    const std::size_t lo = y.size() / 8, hi = y.size() - y.size() / 8;
    double ss = 0, cc = 0, sc = 0, ys = 0, yc = 0;
    for (std::size_t n = lo; n < hi; ++n) {
        const double w = 2 * kPi * hz * static_cast<double>(n) / rate, s = std::sin(w), c = std::cos(w);
        ss += s * s, cc += c * c, sc += s * c, ys += y[n] * s, yc += y[n] * c;
    }
    const double det = ss * cc - sc * sc, a = (ys * cc - yc * sc) / det, b = (yc * ss - ys * sc) / det;
    double r = 0;
    for (std::size_t n = lo; n < hi; ++n) {
        const double w = 2 * kPi * hz * static_cast<double>(n) / rate;
        const double e = y[n] - a * std::sin(w) - b * std::cos(w);
        r += e * e;
    }
    return {std::hypot(a, b), std::sqrt(r / static_cast<double>(hi - lo))};
}

double rms_middle(const std::vector<float>& y) {
    const std::size_t lo = y.size() / 8, hi = y.size() - y.size() / 8;
    double s = 0;
    for (std::size_t n = lo; n < hi; ++n) s += static_cast<double>(y[n]) * y[n];
    return std::sqrt(s / static_cast<double>(hi - lo));
}

double db(double ratio) { return 20 * std::log10(ratio); }

// The rates a user's file comes in, to the mixer's rate and back; 11025 and 44101 Hz take
// the blended table, the rest exact phases.
struct RatePair {
    int from, to;
};
constexpr RatePair kPairs[] = {{44100, 48000}, {22050, 48000}, {96000, 48000}, {8000, 48000}, {11025, 48000},
                               {44101, 48000}, {48000, 44100}, {192000, 48000}, {1000, 8000}};

std::string name(const RatePair& p) { return std::to_string(p.from) + " -> " + std::to_string(p.to); }

// 0.2 s, and never so short that the filter's run-in at the ends reaches the measured middle.
std::size_t test_length(const RatePair& p) { return static_cast<std::size_t>(std::max(p.from / 5, 4000)); }

TEST(Polyphase, LengthIsTheDurationAtTheNewRate) {
    for (const RatePair p : kPairs) {
        for (std::size_t n : {1u, 7u, 1000u, 44100u}) {
            SCOPED_TRACE(name(p) + ", " + std::to_string(n) + " samples");
            const auto out = sb::resample(std::vector<float>(n, 0.25f), p.from, p.to);
            EXPECT_EQ(out.size(), static_cast<std::size_t>(std::llround(static_cast<double>(n) * p.to / p.from)));
        }
    }
}

TEST(Polyphase, APassBandToneKeepsFrequencyAndAmplitudeAndNothingElseAppears) {
    for (const RatePair p : kPairs) {
        const double nyquist = std::min(p.from, p.to) / 2.0;
        for (double frac : {0.05, 0.4, 0.85}) {
            const double hz = frac * nyquist;
            SCOPED_TRACE(name(p) + " at " + std::to_string(hz) + " Hz");
            const auto out = sb::resample(tone(hz, p.from, test_length(p), 0.9), p.from, p.to);
            // Fitted at the tone's frequency on the new rate's clock: a shifted pitch or a lost
            // level would leave most of the tone in the residual.
            const Fit f = fit_tone(out, hz, p.to);
            EXPECT_NEAR(db(f.amp / 0.9), 0.0, 0.001);
            EXPECT_LT(db(f.residual / (0.9 / std::sqrt(2.0))), -100.0);
        }
    }
}

TEST(Polyphase, ToneAboveTheNewNyquistDoesNotAlias) {
    for (const RatePair p : kPairs) {
        if (p.to >= p.from) continue;  // nothing above the new Nyquist to fold
        for (double frac : {1.04, 1.1, 1.5}) {
            const double hz = frac * p.to / 2.0;
            if (hz >= 0.98 * p.from / 2.0) continue;
            SCOPED_TRACE(name(p) + " at " + std::to_string(hz) + " Hz");
            const auto out = sb::resample(tone(hz, p.from, test_length(p), 0.9), p.from, p.to);
            EXPECT_LT(db(rms_middle(out) / (0.9 / std::sqrt(2.0))), -99.0);
        }
    }
}

TEST(Polyphase, AConstantStaysConstantAtEveryPhase) {
    for (const RatePair p : kPairs) {
        SCOPED_TRACE(name(p));
        const auto out = sb::resample(std::vector<float>(test_length(p), 0.5f), p.from, p.to);
        double worst = 0;
        for (std::size_t n = out.size() / 8; n < out.size() - out.size() / 8; ++n)
            worst = std::max(worst, std::fabs(out[n] - 0.5));
        EXPECT_LT(worst, 2e-6);
    }
}

TEST(Polyphase, TheTableIsSmallAndExactWhereTheRatioAllows) {
    struct Case {
        RatePair p;
        bool exact;
        std::size_t phases;
    };
    for (const Case c : {Case{{44100, 48000}, true, 160}, Case{{22050, 48000}, true, 320}, Case{{8000, 48000}, true, 6},
                         Case{{96000, 48000}, true, 1}, Case{{48000, 44100}, true, 147}}) {
        SCOPED_TRACE(name(c.p));
        const sb::Resampler r(c.p.from, c.p.to);
        EXPECT_EQ(r.exact_phases(), c.exact);
        EXPECT_EQ(r.phases(), c.phases);
    }
    // An odd rate would need 48000 exact phases; the blended table stays a few hundred rows.
    const sb::Resampler odd(44101, 48000);
    EXPECT_FALSE(odd.exact_phases());
    EXPECT_LT(odd.phases() * odd.taps_per_phase(), 64u * 1024u);
}

TEST(Resample, SameRateIsACopy) {
    const auto in = tone(440, 44100, 1000, 0.5);
    EXPECT_EQ(sb::resample(in, 44100, 44100), in);
}

}  // namespace
