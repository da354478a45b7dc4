// The playhead's timing rule and the play/pause control, frame by frame.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "model/step_ids.hpp"
#include "support/harness.hpp"

namespace sb::test {
namespace {

constexpr long long kMainFirst = 50;  // the first frame of main_r

// Frames (counted from main_r's first frame) in which asset `a` started.
std::vector<long long> frames_of(const Harness& h, int a) {
    std::vector<long long> out;
    for (const Play& p : h.plays)
        if (p.asset == a) out.push_back(p.frame - kMainFirst);
    return out;
}

TEST(Playhead, FourHundredFramesPlayEachTrackOnItsFrames) {
    Harness h;
    // One step of each track on, set by the fixture straight in global_state.
    h.state().r[1] = 1;   // x 64:   frame 4 of each 80-frame loop
    h.state().r[25] = 1;  // x 576:  frame 36
    h.state().r[50] = 1;  // x 1216: frame 76
    h.to_main();
    h.el("obj1").image = "sprt1";
    h.step(400 - 50);
    const std::vector<long long> t1 = frames_of(h, 2), t2 = frames_of(h, 3), t3 = frames_of(h, 34);
    EXPECT_EQ(t1, (std::vector<long long>{4, 84, 164, 244, 324}));
    EXPECT_EQ(t2, (std::vector<long long>{36, 116, 196, 276}));
    EXPECT_EQ(t3, (std::vector<long long>{76, 156, 236, 316}));
}

TEST(Playhead, AllTenStepsOfATrackSoundEveryEightFramesAcrossTheWrap) {
    Harness h;
    for (int s = 1; s <= 10; ++s) h.state().r[static_cast<size_t>(s)] = 1;
    h.to_main();
    h.step(200);
    const auto f = frames_of(h, 2);
    ASSERT_GE(f.size(), 24u);
    EXPECT_EQ(f[0], 4);
    for (size_t i = 1; i < f.size(); ++i) EXPECT_EQ(f[i] - f[i - 1], 8) << i;
}

// Loop length in frames and which cell positions sound, for a loop end.
TEST(Playhead, LoopEndsGiveTheirLoopLengths) {
    struct Case { double ending; long long frames; double last_x; };
    for (const Case& c : {Case{1280, 80, 1264}, Case{1102, 69, 1088}, Case{1210, 76, 1200}, Case{1024, 64, 1008},
                          Case{512, 32, 496}, Case{256, 16, 240}}) {
        Harness h;
        h.to_main();
        h.state().ending = c.ending;
        // Track the compared x: the playhead's x before the motion is x_drawn - 16.
        std::vector<double> compared;
        for (int i = 0; i < 3 * 80; ++i) {
            h.step();
            compared.push_back(h.el("player_o").x - 16);
        }
        // Find two successive zeros: the loop's length.
        std::vector<size_t> zeros;
        for (size_t i = 0; i < compared.size(); ++i)
            if (compared[i] == 0) zeros.push_back(i);
        ASSERT_GE(zeros.size(), 3u) << c.ending;
        EXPECT_EQ(static_cast<long long>(zeros[2] - zeros[1]), c.frames) << c.ending;
        EXPECT_EQ(compared[zeros[2] - 1], c.last_x) << c.ending;
    }
}

TEST(Playhead, OnlyCellsOnTheSixteenGridBelowTheLoopEndSound) {
    struct Case { double x; bool sounds; };
    for (const Case& c : {Case{0, true}, Case{1008, true}, Case{1024, false}, Case{1100, false}, Case{-16, false},
                          Case{72, false}, Case{2000, false}}) {
        Harness h;
        h.to_main();
        h.state().ending = 1024;
        h.state().r[21] = 1;
        h.el("obj21").x = c.x;
        h.step(140);
        EXPECT_EQ(!frames_of(h, 3).empty(), c.sounds) << c.x;
    }
}

TEST(Playhead, ACellAtZeroSoundsInTheFrameOfTheWrap) {
    Harness h;
    h.to_main();
    h.state().r[1] = 1;
    h.el("obj1").x = 0;
    h.step(161);
    EXPECT_EQ(frames_of(h, 2), (std::vector<long long>{0, 80, 160}));
}

TEST(Playhead, StackedCellsEachSoundAndOnlyFlagsOfExactlyOneCount) {
    Harness h;
    h.to_main();
    h.state().r[3] = 1;
    h.state().r[4] = 1;
    h.el("obj4").x = 320;  // onto obj3: track 1 starts twice
    h.state().r[23] = 1;   // track 2 at 320 too
    h.state().r[5] = 2;    // not exactly 1: silent
    h.state().r[6] = 0.5;
    h.step(81);
    EXPECT_EQ(frames_of(h, 2), (std::vector<long long>{20, 20}));
    EXPECT_EQ(frames_of(h, 3), (std::vector<long long>{20}));
    // In step-id order within the frame.
    std::vector<int> order;
    for (const Play& p : h.plays) order.push_back(p.asset);
    EXPECT_EQ(order, (std::vector<int>{2, 2, 3}));
}

TEST(Playhead, LoweringTheLoopEndBelowThePlayheadWrapsNextUpdate) {
    Harness h;
    h.to_main();
    h.step(40);  // compared 0..624, x now 640
    h.state().ending = 256;
    h.step();
    EXPECT_EQ(h.el("player_o").x, 16);  // compared 0, drawn at 16
}

TEST(Playhead, ALoopEndAtOrBelowZeroHoldsThePlayheadAtZero) {
    Harness h;
    h.to_main();
    h.state().ending = 0;
    h.state().r[1] = 1;
    h.el("obj1").x = 0;
    h.step(5);
    EXPECT_EQ(frames_of(h, 2).size(), 5u);
    EXPECT_EQ(h.el("player_o").x, 16);
}

TEST(Playhead, ASoundIndexOutsideTheTablePlaysNothing) {
    Harness h;
    h.to_main();
    h.state().r[1] = 1;
    for (double bad : {-1.0, 50.0, 2.5, 1e9}) {
        h.state().sndd1 = bad;
        h.step(80);
    }
    EXPECT_TRUE(h.plays.empty());
}

// The pause and resume sequence, frame by frame, with a lit cell at the start position:
// it sounds once in the frame of the pause tap, since the playhead still moves there,
// and never while paused; the resume plays it as the loop's first step.
TEST(Transport, PauseAndResumeFrameByFrame) {
    Harness h;
    h.to_main();
    h.state().r[1] = 1;
    h.el("obj1").x = 0;  // at the playhead's start position
    h.step(20);          // frames 50..69; playhead drawn at 320
    ASSERT_EQ(h.el("player_o").x, 320);
    const double adverts = h.state().adverts;

    struct Expect { double x; double spd; double on; double ss; const char* label; double opacity; bool plays; };
    auto check = [&](const Expect& e, const char* when) {
        SCOPED_TRACE(when);
        EXPECT_EQ(h.el("player_o").x, e.x);
        EXPECT_EQ(h.state().spd, e.spd);
        EXPECT_EQ(h.state().on, e.on);
        EXPECT_EQ(h.state().ss, e.ss);
        EXPECT_EQ(h.text_at(105, 99), e.label);
        EXPECT_EQ(h.text_at(2834, 110), e.label);
        EXPECT_EQ(h.el("stop_play_o").opacity, e.opacity);
        EXPECT_EQ(!h.last_plays.empty(), e.plays);
    };

    h.tap("stop_play_o");
    h.step();  // N: back to start, compares 0 (the cell sounds), moves to 16
    check({16, 16, 0, 16, "PAUSE", 1, true}, "pause tap frame");
    EXPECT_EQ(h.state().adverts, adverts + 1);
    h.step();  // N+1: timer 0 stops it at the start
    check({0, 0, 1, 16, "PLAY", 0, false}, "paused");
    h.plays.clear();
    h.step(30);
    check({0, 0, 1, 16, "PLAY", 0, false}, "still paused");
    EXPECT_TRUE(h.plays.empty()) << "a pause is silent";

    h.tap("stop_play_o");
    h.step();  // M
    check({0, 0, 1, 16, "PLAY", 0, false}, "resume tap frame");
    EXPECT_EQ(h.state().adverts, adverts + 2);
    h.step();  // M+1: speed back, sweep begins from the start
    check({16, 16, 0, 16, "PAUSE", 1, true}, "resumed");
    h.step();
    check({32, 16, 0, 16, "PAUSE", 1, false}, "playing");
}

TEST(Transport, AfterAResumeTheFirstStepSoundsAsFromTheLoopStart) {
    Harness h;
    h.to_main();
    h.state().r[1] = 1;
    h.step(57);  // somewhere in the middle of a loop
    h.tap("stop_play_o");
    h.step(10);
    h.plays.clear();
    h.tap("stop_play_o");
    h.step();
    const long long resumed = h.frame() + 1;  // first frame that moves again
    h.step(10);
    ASSERT_EQ(h.plays.size(), 1u);
    EXPECT_EQ(h.plays[0].frame - resumed, 4);
}

TEST(LoopEndMarker, FollowsTheLoopEndInTheFrameItChanges) {
    Harness h;
    h.to_main();
    h.step();
    EXPECT_EQ(h.el("object36").x, 1280);
    h.state().ending = 1102;
    h.step();
    EXPECT_EQ(h.el("object36").x, 1102);
}

}  // namespace
}  // namespace sb::test
