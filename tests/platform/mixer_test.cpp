// mixer_test.cpp: the voice mixer: overlapping voices, the voice cap, the limiter and
// sample-exact onsets whatever the device's buffer size.
#include "platform/mixer.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace sb {
namespace {

constexpr int kRate = 48000;

// Renders `total` frames of mono output in pulls of `buffer` frames.
std::vector<float> render(Mixer& m, size_t total, size_t buffer) {
    std::vector<float> out(total);
    for (size_t done = 0; done < total; done += buffer) m.mix(out.data() + done, std::min(buffer, total - done));
    return out;
}

std::vector<float> ramp(size_t n, float step) {
    std::vector<float> s(n);
    for (size_t i = 0; i < n; ++i) s[i] = step * static_cast<float>(i + 1);
    return s;
}

TEST(Mixer, EveryPlayIsItsOwnVoiceOverlappingTheOthers) {
    struct Case {
        std::vector<int64_t> starts;  // of sound 0
    };
    const Case cases[] = {{{0, 10}}, {{5, 5}}, {{0, 3, 3, 40}}, {{100}}};
    const std::vector<float> sound = ramp(50, 0.002f);
    for (const Case& c : cases) {
        Mixer m(kRate, 1);
        m.set_sound(0, sound);
        for (int64_t s : c.starts) ASSERT_TRUE(m.play(0, s));
        const std::vector<float> out = render(m, 200, 64);
        for (size_t i = 0; i < out.size(); ++i) {
            float sum = 0;
            for (int64_t s : c.starts) {
                const int64_t k = static_cast<int64_t>(i) - s;
                if (k >= 0 && k < static_cast<int64_t>(sound.size())) sum += sound[static_cast<size_t>(k)];
            }
            ASSERT_NEAR(out[i], kMixGain * sum, 1e-6) << "sample " << i << ", " << c.starts.size() << " plays";
        }
        EXPECT_EQ(m.stats().voices, c.starts.size());
    }
}

TEST(Mixer, OnsetLandsOnItsSampleAcrossBufferBoundaries) {
    const std::vector<float> sound = ramp(40, 0.01f);
    for (size_t buffer : {1u, 7u, 64u, 511u, 512u, 4096u, 5000u}) {
        for (int64_t start : {0, 1, 511, 512, 513, 1000, 4099, 6000}) {
            Mixer m(kRate, 2);
            m.set_sound(3, sound);
            ASSERT_TRUE(m.play(3, start));
            std::vector<float> out(2 * 8000);
            for (size_t done = 0; done < 8000; done += buffer)
                m.mix(out.data() + 2 * done, std::min<size_t>(buffer, 8000 - done));
            for (size_t i = 0; i < 8000; ++i) {
                const int64_t k = static_cast<int64_t>(i) - start;
                const float want = k >= 0 && k < 40 ? kMixGain * sound[static_cast<size_t>(k)] : 0.0f;
                ASSERT_NEAR(out[2 * i], want, 1e-6) << "buffer " << buffer << " start " << start << " at " << i;
                ASSERT_EQ(out[2 * i], out[2 * i + 1]);
            }
            EXPECT_EQ(m.time(), 8000);
        }
    }
}

TEST(Mixer, AVoiceArrivingAfterItsStartBeginsAtOnceAndCountsAsLate) {
    Mixer m(kRate, 1);
    m.set_sound(0, ramp(10, 0.01f));
    render(m, 1000, 256);
    ASSERT_TRUE(m.play(0, 900));
    const std::vector<float> out = render(m, 20, 20);
    EXPECT_NEAR(out[0], kMixGain * 0.01f, 1e-6);
    EXPECT_EQ(m.stats().late, 1u);
}

TEST(Mixer, TheCapDropsTheOldestVoice) {
    // The oldest voice is 4x louder than the others, so the sum tells who went.
    Mixer m(kRate, 1);
    m.set_sound(0, std::vector<float>(1000, 1.0f / 1024));
    m.set_sound(1, std::vector<float>(1000, 1.0f / 4096));
    ASSERT_TRUE(m.play(0, 0));
    for (size_t i = 0; i < Mixer::kMaxVoices; ++i) ASSERT_TRUE(m.play(1, 0));
    const std::vector<float> out = render(m, 100, 100);
    EXPECT_NEAR(out[50], kMixGain * Mixer::kMaxVoices / 4096.0f, 1e-6);
    EXPECT_EQ(m.stats().dropped, 1u);
    EXPECT_EQ(m.sounding(), Mixer::kMaxVoices);
}

TEST(Mixer, StackedVoicesStayInsideTheRangeAndGrowMonotonically) {
    for (float level : {1.0f, -1.0f, 0.5f}) {
        float previous = 0;
        for (size_t voices = 1; voices <= Mixer::kMaxVoices; ++voices) {
            Mixer m(kRate, 1);
            m.set_sound(0, std::vector<float>(64, level));
            for (size_t i = 0; i < voices; ++i) ASSERT_TRUE(m.play(0, 0));
            const float v = render(m, 64, 64)[10];
            ASSERT_LE(std::fabs(v), 1.0f) << voices << " voices at " << level;
            // More voices never come out quieter: nothing wraps round.
            ASSERT_GE(std::fabs(v), std::fabs(previous)) << voices << " voices at " << level;
            ASSERT_EQ(std::signbit(v), std::signbit(level));
            previous = v;
        }
    }
}

TEST(Mixer, TheLimiterHasNoStepAtItsKnee) {
    // A click would be a jump; the slope on both sides of the knee is 1.
    const float e = 1e-4f;
    EXPECT_NEAR(soft_limit(kKnee + e) - soft_limit(kKnee - e), 2 * e, 1e-6);
    for (float x = 0; x < 50; x += 0.01f) ASSERT_LE(std::fabs(soft_limit(x + 0.01f) - soft_limit(x)), 0.0100001f);
}

}  // namespace
}  // namespace sb

namespace sb {
namespace {

// The limiter's curve is tanh's, to a float's precision, computed without the C library
// (whose tanhf differs between the desktop and the page).
TEST(SoftLimit, FollowsTanhToAFloatsPrecision) {
    for (float x = kKnee; x < 30; x += 0.001f) {
        const double want = kKnee + (1 - kKnee) * std::tanh(static_cast<double>((x - kKnee) / (1.0f - kKnee)));
        ASSERT_NEAR(soft_limit(x), want, 2e-7) << x;
        ASSERT_EQ(soft_limit(-x), -soft_limit(x));
    }
    EXPECT_EQ(soft_limit(1e30f), 1.0f);
}

}  // namespace
}  // namespace sb
