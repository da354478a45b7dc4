// mixer_test.cpp: the voice mixer: overlapping voices, the voice cap, the limiter,
// sample-exact onsets whatever the device's buffer size, and sounds replaced while the
// callback plays.
#include "platform/mixer.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>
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
    // Once its fade is over.
    const std::vector<float> out = render(m, Mixer::kDropFade + 100, 100);
    EXPECT_NEAR(out[Mixer::kDropFade + 50], kMixGain * Mixer::kMaxVoices / 4096.0f, 1e-6);
    EXPECT_EQ(m.stats().dropped, 1u);
    EXPECT_EQ(m.sounding(), Mixer::kMaxVoices);
}

TEST(Mixer, AVoiceTheCapPushesOutFadesInsteadOfStoppingDead) {
    // A long loud voice, then the cap's worth of silent ones in one pull or spread over
    // pulls of several sizes: the loud one goes, as a ramp, never a step (a click).
    for (size_t buffer : {1u, 64u, 100u, 512u}) {
        Mixer m(kRate, 2);
        m.set_sound(0, std::vector<float>(20000, 0.5f));
        m.set_sound(1, std::vector<float>(20000, 0.0f));
        ASSERT_TRUE(m.play(0, 0));
        std::vector<float> out(2 * 4000);
        size_t done = 0;
        const auto pull_to = [&](size_t end) {
            for (size_t n; done < end; done += n) m.mix(out.data() + 2 * done, n = std::min(buffer, end - done));
        };
        pull_to(1000);
        for (size_t i = 0; i < Mixer::kMaxVoices; ++i) ASSERT_TRUE(m.play(1, 1000));
        pull_to(4000);
        float worst = 0;
        for (size_t i = 1; i < 4000; ++i) worst = std::max(worst, std::fabs(out[2 * i] - out[2 * i - 2]));
        EXPECT_LE(worst, kMixGain * 0.5f / Mixer::kDropFade * 1.001f) << "buffer " << buffer;
        EXPECT_EQ(out[2 * 3999], 0.0f) << "buffer " << buffer;
        EXPECT_EQ(m.stats().dropped, 1u);
        EXPECT_EQ(m.sounding(), Mixer::kMaxVoices);
    }
}

TEST(Mixer, AVoiceTheCapPushesOutBeforeItStartsNeverSounds) {
    Mixer m(kRate, 1);
    m.set_sound(0, std::vector<float>(1000, 0.5f));
    m.set_sound(1, std::vector<float>(1000, 0.0f));
    ASSERT_TRUE(m.play(0, 500));
    for (size_t i = 0; i < Mixer::kMaxVoices; ++i) ASSERT_TRUE(m.play(1, 0));
    for (float v : render(m, 2000, 64)) ASSERT_EQ(v, 0.0f);
    EXPECT_EQ(m.stats().dropped, 1u);
}

TEST(Mixer, ManyVoicesPushedOutAtOnceStayWithinTheVoiceTable) {
    // Whole queues of plays, pull after pull of one sample: voices fading out pile up, and
    // the mixer never grows its table on the audio thread.
    Mixer m(kRate, 1);
    m.set_sound(0, std::vector<float>(100000, 0.001f));
    for (int pull = 0; pull < 8; ++pull) {
        for (size_t i = 0; i + 1 < Mixer::kQueueSize; ++i) ASSERT_TRUE(m.play(0, m.time()));
        const std::vector<float> out = render(m, 1, 1);
        ASSERT_TRUE(std::isfinite(out[0]));
        ASSERT_LE(m.sounding(), 2 * Mixer::kMaxVoices);
    }
}

TEST(Mixer, HushingRampsTheOutputDownToSilenceAndBackUpWhileVoicesGoOn) {
    for (size_t buffer : {1u, 100u, 512u}) {
        Mixer m(kRate, 2);
        m.set_sound(0, std::vector<float>(20000, 0.5f));
        ASSERT_TRUE(m.play(0, 0));
        std::vector<float> out(2 * 6000);
        size_t done = 0;
        const auto pull_to = [&](size_t end) {
            for (size_t n; done < end; done += n) m.mix(out.data() + 2 * done, n = std::min(buffer, end - done));
        };
        pull_to(1000);
        EXPECT_FALSE(m.hushed());
        m.set_hushed(true);
        pull_to(3000);
        EXPECT_TRUE(m.hushed()) << "buffer " << buffer;
        EXPECT_EQ(out[2 * 2999], 0.0f);
        m.set_hushed(false);
        pull_to(6000);
        EXPECT_FALSE(m.hushed());
        EXPECT_EQ(out[2 * 5999], kMixGain * 0.5f) << "the voice went on, at its level again";
        float worst = 0;
        for (size_t i = 1; i < 6000; ++i) worst = std::max(worst, std::fabs(out[2 * i] - out[2 * i - 2]));
        EXPECT_LE(worst, kMixGain * 0.5f / Mixer::kDropFade * 1.001f) << "buffer " << buffer;
        EXPECT_EQ(m.time(), 6000);
    }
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

TEST(Mixer, AReplacedSoundPlaysOutItsVoiceWhileNewPlaysUseTheNewData) {
    // Old: 1000 samples of 1/64; new: 300 of 1/16. Pulled in a buffer size that puts
    // the replacement and the new play in the middle of pulls.
    for (size_t buffer : {1u, 64u, 512u}) {
        Mixer m(kRate, 1);
        m.set_sound(0, std::vector<float>(1000, 1.0f / 64));
        ASSERT_TRUE(m.play(0, 0));
        std::vector<float> out = render(m, 256, buffer);
        ASSERT_TRUE(m.replace_sound(0, std::vector<float>(300, 1.0f / 16)));
        ASSERT_TRUE(m.play(0, 400));
        const std::vector<float> rest = render(m, 1200, buffer);
        out.insert(out.end(), rest.begin(), rest.end());
        for (size_t i = 0; i < out.size(); ++i) {
            const float old_voice = i < 1000 ? 1.0f / 64 : 0;
            const float new_voice = i >= 400 && i < 700 ? 1.0f / 16 : 0;
            ASSERT_NEAR(out[i], kMixGain * (old_voice + new_voice), 1e-6) << "buffer " << buffer << " sample " << i;
        }
        m.collect();
        EXPECT_EQ(m.swaps_pending(), 0u);
    }
}

TEST(Mixer, TheOldDataIsGivenBackOnlyOnceNoVoicePlaysIt) {
    Mixer m(kRate, 1);
    m.set_sound(2, std::vector<float>(600, 0.01f));
    ASSERT_TRUE(m.play(2, 0));
    render(m, 100, 100);
    ASSERT_TRUE(m.replace_sound(2, std::vector<float>(50, 0.02f)));
    // A voice of the old data sounds until sample 600: its data stays out until then.
    while (m.time() < 500) {
        render(m, 100, 100);
        m.collect();
        ASSERT_EQ(m.swaps_pending(), 1u) << "at " << m.time();
    }
    render(m, 100, 100);  // to 600: the voice ends in this pull
    m.collect();
    EXPECT_EQ(m.swaps_pending(), 0u);
    // With nothing sounding, the next pull gives it back.
    ASSERT_TRUE(m.replace_sound(2, std::vector<float>(50, 0.03f)));
    EXPECT_EQ(m.swaps_pending(), 1u);
    render(m, 10, 10);
    m.collect();
    EXPECT_EQ(m.swaps_pending(), 0u);
    ASSERT_TRUE(m.play(2, m.time()));
    EXPECT_NEAR(render(m, 10, 10)[5], kMixGain * 0.03f, 1e-6);
}

TEST(Mixer, ReplacementsBeyondTheSlotsOrTheTableAreRefusedUntilTaken) {
    Mixer m(kRate, 1);
    m.set_sound(0, std::vector<float>(10, 0.1f));
    EXPECT_FALSE(m.replace_sound(1, std::vector<float>(10, 0.2f)));  // not in the table
    EXPECT_FALSE(m.replace_sound(-1, std::vector<float>(10, 0.2f)));
    for (size_t i = 0; i < Mixer::kSwapSlots; ++i)
        ASSERT_TRUE(m.replace_sound(0, std::vector<float>(10, 0.001f * static_cast<float>(i + 1)))) << i;
    EXPECT_FALSE(m.replace_sound(0, std::vector<float>(10, 0.5f)));
    // One pull takes them all, in order: the last one plays.
    render(m, 1, 1);
    ASSERT_TRUE(m.replace_sound(0, std::vector<float>(10, 0.25f)));
    EXPECT_EQ(m.swaps_pending(), 1u);
    ASSERT_TRUE(m.play(0, m.time()));
    EXPECT_NEAR(render(m, 4, 4)[2], kMixGain * 0.25f, 1e-6);
}

TEST(Mixer, ReplacingWhileAnotherThreadMixesLosesNoBufferAndFreesEveryOld) {
    // Run under the sanitizers: a buffer freed while a voice reads it, or never freed,
    // is reported there. Every replacement is a constant level k/1024, so each output
    // sample must be a sum of such levels (through the gain).
    Mixer m(kRate, 1);
    m.set_sound(0, std::vector<float>(64, 1.0f / 1024));
    std::atomic<bool> done{false};
    std::atomic<bool> bad{false};
    std::thread callback([&] {
        std::vector<float> out(128);
        while (!done.load()) {
            m.mix(out.data(), out.size());
            for (float v : out)
                if (!(v >= 0 && v < 1)) bad = true;
        }
    });
    int replaced = 0;
    for (int k = 1; replaced < 2000; ++k) {
        if (m.replace_sound(0, std::vector<float>(static_cast<size_t>(32 + k % 200), static_cast<float>(k % 8 + 1) / 1024)))
            ++replaced;
        if (k % 4 == 0) m.play(0, m.time() + k % 300);
        if (k % 16 == 0) std::this_thread::yield();
    }
    // Until every old buffer is back: the callback frees none itself.
    while (m.swaps_pending() > 0) {
        std::this_thread::yield();
        m.collect();
    }
    done = true;
    callback.join();
    EXPECT_FALSE(bad.load());
    EXPECT_GT(m.stats().voices, 0u);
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
