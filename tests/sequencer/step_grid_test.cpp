// Step cells and nudge mode.
#include <gtest/gtest.h>

#include "model/step_ids.hpp"
#include "support/harness.hpp"

namespace sb::test {
namespace {

// Drives the step cells and nudge buttons by taps and counts the frames until each effect shows. A
// press only starts timers: one frame later the cell switches its flag and image or moves by 16,
// and five frames after the press its x reaches movingb, the readout. Which of the two happens
// depends on the shared state moving: 0 switches, 1 nudges left, 2 nudges right.
struct Grid : ::testing::Test {
    Harness h;
    void SetUp() override { h.to_main(); }
    double flag(int id) { return h.state().r[static_cast<size_t>(id)]; }
};

TEST_F(Grid, ATapSwitchesTheStepOneFrameLaterAndTheReadoutFiveFramesLater) {
    const double adverts = h.park_adverts();
    h.tap("obj23");
    h.step();  // N: only timers set
    EXPECT_EQ(flag(23), 0);
    EXPECT_EQ(h.el("obj23").image, "sprt0");
    h.step();  // N+1
    EXPECT_EQ(flag(23), 1);
    EXPECT_EQ(h.el("obj23").image, "sprt1");
    EXPECT_EQ(h.state().movingb, 0);
    h.step(3);  // N+4
    EXPECT_EQ(h.state().movingb, 0);
    h.step();  // N+5
    EXPECT_EQ(h.state().movingb, 320);
    EXPECT_EQ(h.text_at(830, 55), "320");
    EXPECT_EQ(h.state().adverts, adverts);  // not a counted tap
}

TEST_F(Grid, TwoTapsInSuccessiveFramesSwitchTwice) {
    // press N, release N+1, press N+2: the second press already reads the changed flag.
    h.press("obj5");
    h.step();
    h.release();
    h.step();
    EXPECT_EQ(flag(5), 1);
    // The flag became 1 in the frame just stepped, so this press has to switch it off. A press
    // that still read the old 0 would leave the step on.
    h.press("obj5");
    h.step();
    h.release();
    h.step();
    EXPECT_EQ(flag(5), 0);
    EXPECT_EQ(h.el("obj5").image, "sprt0");
}

TEST_F(Grid, ASwitchedOnStepIsComparedInTheFrameItsTimerRuns) {
    h.step(3);  // next frame compares x 48; the one after it 64
    h.tap("obj1");
    h.step();   // compares 48
    EXPECT_TRUE(h.last_plays.empty());
    // Timers must run before the playhead within a frame. In the other order this step would miss
    // 64 and first sound a whole loop, 80 frames, later.
    h.step();   // timer 0 sets the flag, then the playhead compares 64
    EXPECT_EQ(h.last_plays, (std::vector<int>{2}));
}

TEST_F(Grid, NudgeModeMovesCellsWithoutTouchingTheirFlags) {
    h.tap("go_right_o");
    h.step(2);
    ASSERT_EQ(h.state().moving, 2);
    EXPECT_EQ(h.el("go_right_o").opacity, 1);
    h.tap("obj7");  // off, moved anyway
    h.step(2);
    // Home is 64 + 6 * 128 = 832, and one nudge to the right adds 16.
    EXPECT_EQ(h.el("obj7").x, 848);
    EXPECT_EQ(flag(7), 0);
    h.step(4);
    EXPECT_EQ(h.state().movingb, 848);
    // Switch to nudge left and walk obj41 below 0.
    h.tap("go_left_o");
    h.step(2);
    ASSERT_EQ(h.state().moving, 1);
    EXPECT_EQ(h.el("go_left_o").opacity, 1);
    EXPECT_EQ(h.el("go_right_o").opacity, 0);
    for (int i = 0; i < 5; ++i) {
        h.tap("obj41");
        h.step(2);
    }
    // Five nudges from 64 give 64 - 5 * 16 = -16: a cell is not stopped at 0, though the playhead
    // never compares a negative x.
    EXPECT_EQ(h.el("obj41").x, -16);
    EXPECT_EQ(h.el("obj41").image, "sprt0");
    h.step(5);
    EXPECT_EQ(h.text_at(830, 55), "-16");
}

TEST_F(Grid, Obj2WritesTheReadoutOneFrameAfterEveryTapTheOldXWhenNudging) {
    h.tap("obj2");
    h.step(2);
    EXPECT_EQ(h.state().movingb, 192);  // N+1
    h.tap("go_right_o");
    h.step(2);
    h.tap("obj2");
    h.step(2);
    // obj2 alone is shown to write the readout at N+1 as well as at N+5. The early write still has
    // the old x while the cell already stands at 208; the later one below catches up.
    EXPECT_EQ(h.state().movingb, 192);  // the x it moves from
    EXPECT_EQ(h.el("obj2").x, 208);
    h.step(4);
    EXPECT_EQ(h.state().movingb, 208);
}

TEST_F(Grid, RepeatedTapsWithinFiveFramesWriteTheReadoutOnceAfterTheLast) {
    h.tap("obj9");
    h.step(2);
    h.tap("obj9");
    h.step(2);
    h.tap("obj9");
    h.step(2);  // third press at P; readout at P+5
    // This is P+1, five frames after the first press at P-4, so its readout would be due now. The
    // 0 shows that a new press restarts the countdown.
    EXPECT_EQ(h.state().movingb, 0);
    h.step(3);
    EXPECT_EQ(h.state().movingb, 0);  // P + 4
    h.step();
    EXPECT_EQ(h.state().movingb, 1088);
    EXPECT_EQ(flag(9), 1);  // three switches
}

TEST_F(Grid, ATapWhereCellsOverlapReachesEveryCell) {
    h.el("obj2").x = 64;  // stacked on obj1, as eight nudges left would leave it
    h.tap("obj1");
    h.step(2);
    EXPECT_EQ(flag(1), 1);
    EXPECT_EQ(flag(2), 1);
}

TEST_F(Grid, AFlagOtherThanZeroOrOneIsNotChangedByATap) {
    // A tap turns 0 into 1 and 1 into 0; 2 matches neither, yet the readout still follows with the
    // cell's x.
    h.state().r[8] = 2;
    h.tap("obj8");
    h.step(6);
    EXPECT_EQ(flag(8), 2);
    EXPECT_EQ(h.state().movingb, 960);
}

TEST_F(Grid, NudgeButtonsFollowTheTransitionTableAndCountEveryTap) {
    struct Case { const char* tap; double before; double after; double left_op; double right_op; };
    // The rows form a chain, each starting in the mode the one before left, so their order
    // matters. Together they try both buttons in all three modes: the active button returns to 0,
    // the other one switches straight over.
    const Case cases[] = {
        {"go_right_o", 0, 2, 0, 1}, {"go_right_o", 2, 0, 0, 0}, {"go_left_o", 0, 1, 1, 0},
        {"go_right_o", 1, 2, 0, 1}, {"go_left_o", 2, 1, 1, 0},  {"go_left_o", 1, 0, 0, 0},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(h.state().moving, c.before) << c.tap;
        // The fifth counted tap sets adverts back to 0 and this loop makes six, so the starting
        // count is taken anew for each row.
        const double adverts = h.park_adverts();
        h.tap(c.tap);
        h.step();
        EXPECT_EQ(h.state().moving, c.before) << "one frame later, not at once";
        EXPECT_EQ(h.state().adverts, adverts + 1);
        h.step();
        EXPECT_EQ(h.state().moving, c.after) << c.tap << " from " << c.before;
        EXPECT_EQ(h.el("go_left_o").opacity, c.left_op);
        EXPECT_EQ(h.el("go_right_o").opacity, c.right_op);
    }
}

TEST_F(Grid, TheFirstCellOfEachTrackDrawsItsLabelAndTheLabelMovesWithIt) {
    h.step();
    const double y1 = h.el("obj1").y;
    EXPECT_EQ(h.text_at(64, y1 - 10), "drum1");
    EXPECT_EQ(h.text_at(64, h.el("obj21").y - 10), "drum2");
    EXPECT_EQ(h.text_at(64, h.el("obj41").y - 10), "eff1");
    h.state().snddb1 = "a#b";
    h.el("obj1").x = 80;
    h.step();
    // A # in a track's name is drawn as a line break.
    EXPECT_EQ(h.text_at(80, y1 - 10), "a\nb");
    h.state().snddb1 = Value(0.0);
    h.step();
    EXPECT_EQ(h.text_at(80, y1 - 10), "0");
}

TEST_F(Grid, ThePatternTappedInIsHeard) {
    for (const char* kind : {"obj1", "obj5", "obj23", "obj48"}) {
        h.tap(kind);
        h.step(2);
    }
    // The eight tapping frames moved the playhead over 0 to 112, so obj1 at 64 has already sounded
    // once and must not be counted twice.
    h.plays.clear();
    // 80 frames are one full loop of 1280 at 16 a frame, so each lit cell sounds exactly once
    // wherever the playhead starts.
    h.step(80);
    std::vector<int> assets;
    for (const Play& p : h.plays) assets.push_back(p.asset);
    std::sort(assets.begin(), assets.end());
    EXPECT_EQ(assets, (std::vector<int>{2, 2, 3, 34}));
}

}  // namespace
}  // namespace sb::test
