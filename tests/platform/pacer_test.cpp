// pacer_test.cpp: frame deadlines: their accumulation, a change of rate, resync after
// a stall, and the onset samples that follow from them.
#include "platform/pacer.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace sb {
namespace {

constexpr double kMaxLag = 12000;  // 0.25 s at 48 kHz

TEST(Pacer, OnsetsFollowTheExactFrameTimesForAnHour) {
    struct Case {
        int64_t rate;  // frames per second
        int64_t tps;   // samples per second
    };
    for (const Case c : {Case{55, 48000}, Case{45, 44100}, Case{35, 44100}, Case{10, 48000}, Case{30, 48000}}) {
        double deadline = 0;
        const int64_t frames = c.rate * 3600;
        for (int64_t k = 0; k <= frames; ++k) {
            const Pace p = pace_frame(deadline, deadline, static_cast<double>(c.rate), static_cast<double>(c.tps), kMaxLag);
            // round(k * tps / rate) in integers, halves away from zero like llround.
            const int64_t exact = (2 * k * c.tps + c.rate) / (2 * c.rate);
            ASSERT_EQ(onset_sample(p.start, 1952), exact + 1952) << c.rate << " fps at " << c.tps << ", frame " << k;
            deadline = p.next;
        }
    }
}

TEST(Pacer, AChangeOfRateLengthensOrShortensOnlyTheFramesThatRunAtIt) {
    // Each frame's own rate sets the time to the next frame.
    const std::vector<double> rates = {30, 30, 55, 55, 10, 30};
    double deadline = 0, expect = 0;
    for (double r : rates) {
        const Pace p = pace_frame(deadline, deadline, r, 48000, kMaxLag);
        ASSERT_DOUBLE_EQ(p.start, expect);
        expect += 48000 / r;
        ASSERT_DOUBLE_EQ(p.next, expect);
        deadline = p.next;
    }
}

TEST(Pacer, LatenessUpToTheLimitKeepsTheTimeline) {
    for (double late : {0.0, 1.0, 900.0, kMaxLag}) {
        const Pace p = pace_frame(1000, 1000 + late, 30, 48000, kMaxLag);
        EXPECT_FALSE(p.resynced) << late;
        EXPECT_DOUBLE_EQ(p.start, 1000) << late;
        EXPECT_DOUBLE_EQ(p.next, 2600) << late;
    }
}

TEST(Pacer, AfterAStallFramesResumeAtTheirRateInsteadOfBursting) {
    // A loop on a simulated clock; frame 20 stalls for longer than the lag limit.
    for (double stall : {20000.0, 48000.0, 480000.0}) {
        double clock = 0, deadline = 0;
        int immediate = 0, resyncs = 0;
        for (int k = 0; k < 60; ++k) {
            if (clock < deadline) {
                clock = deadline;  // the loop sleeps to the deadline
            } else if (k > 20) {
                ++immediate;  // a frame that runs without waiting
            }
            const Pace p = pace_frame(deadline, clock, 30, 48000, kMaxLag);
            resyncs += p.resynced;
            if (k > 20) {
                EXPECT_NEAR(p.next - p.start, 1600, 1e-9);
            }
            clock += 100;  // the frame's own work
            if (k == 20) clock += stall;
            deadline = p.next;
        }
        EXPECT_EQ(resyncs, 1) << stall;
        EXPECT_LE(immediate, 1) << stall;
    }
}

}  // namespace
}  // namespace sb
