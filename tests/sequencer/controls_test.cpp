// Tempo, loop-length and hold-to-reset controls.
#include <gtest/gtest.h>

#include "model/step_ids.hpp"
#include "support/harness.hpp"

namespace sb::test {
namespace {

// Drives the tempo, loop-length and hold-to-reset controls through a harness and checks what
// follows in the state, the drawn text and the elements. GoogleTest builds a new fixture for each
// test, and SetUp brings its harness to the main screen, so no test sees another's state. Tests
// that need only a number of taps go through taps(); those that depend on exact frames call tap,
// press, move_to, release and step themselves. The adverts counter serves throughout as the record
// of finished taps, whether or not the control changed anything.
struct Controls : ::testing::Test {
    Harness h;
    void SetUp() override { h.to_main(); }
    // Runs two frames after each tap, fewer than the five a flash lasts, so a flash can still be
    // showing on return.
    void taps(const char* kind, int n) {
        for (int i = 0; i < n; ++i) {
            h.tap(kind);
            h.step(2);
        }
    }
};

TEST_F(Controls, TempoStepsByFiveBetweenTenAndFiftyFiveAndCountsEveryTap) {
    // The cases run on one state, each starting where the last ended: 30 rises to 55 in five taps,
    // falls to 10 in nine, then returns to 30 in four. On these rates the level is rate / 5 - 1.
    struct Case { const char* kind; int taps; double rate; double level; };
    for (const Case& c : {Case{"spd_plus", 5, 55, 10}, Case{"spd_plus", 1, 55, 10}, Case{"spd_minus", 9, 10, 1},
                          Case{"spd_minus", 1, 10, 1}, Case{"spd_plus", 4, 30, 5}}) {
        // Taken again for each case, so the sum below covers that case's taps alone, including
        // those refused at a bound.
        const double adverts = h.park_adverts();
        taps(c.kind, c.taps);
        EXPECT_EQ(h.state().frame_rate, c.rate) << c.kind << " x" << c.taps;
        EXPECT_EQ(h.state().speedb, c.level);
        EXPECT_EQ(h.state().adverts, adverts + c.taps);
    }
}

TEST_F(Controls, AnAcceptedTapFlashesForFiveFramesATapAtTheBoundDoesNot) {
    Element& plus = h.el("spd_plus");
    h.tap("spd_plus");
    h.step();
    EXPECT_EQ(h.state().frame_rate, 35);  // at once, in the press
    EXPECT_EQ(h.app->frame_rate(), 35);   // what the loop runs the next frame at
    EXPECT_EQ(plus.opacity, 1);
    for (int i = 1; i <= 4; ++i) {
        h.step();
        EXPECT_EQ(plus.opacity, 1) << "frame N+" << i;
    }
    h.step();
    EXPECT_EQ(plus.opacity, 0);
    // Written straight to the state, so speedb stays at the 6 that the tap to 35 gave; the refused
    // tap must not recompute it.
    h.state().frame_rate = 55;
    h.tap("spd_plus");
    h.step();
    EXPECT_EQ(plus.opacity, 0);
    EXPECT_EQ(h.state().frame_rate, 55);
    EXPECT_EQ(h.text_at(1110, 55), "6");  // the level of the last accepted tap
}

TEST_F(Controls, AFrameRateOffTheTableStepsButKeepsTheLevel) {
    h.state().frame_rate = 33;
    h.state().speedb = 7;
    taps("spd_plus", 1);
    EXPECT_EQ(h.state().frame_rate, 38);
    EXPECT_EQ(h.state().speedb, 7);
    // 38 goes to 33, 28 and 23, none of them a multiple of five, so the level stays at the 7 set
    // above.
    taps("spd_minus", 3);
    EXPECT_EQ(h.state().frame_rate, 23);
    EXPECT_EQ(h.state().speedb, 7);
}

// A hand-edited slot can hold a rate off the table (52.5, 12.5): the tempo controls
// still never leave 10..55. The step that would pass a bound stops on it, where the
// rate has a level again.
TEST_F(Controls, AnOffTableFrameRateNeverStepsPastTheBounds) {
    // From 52.5 a full step would give 57.5, so it stops at 55 with level 10; from 47.5 it reaches
    // 52.5, which has no level, and the 7 stays.
    struct Case { double from; const char* kind; int taps; double rate; double level; };
    for (const Case& c : {Case{52.5, "spd_plus", 1, 55, 10}, Case{52.5, "spd_plus", 3, 55, 10},
                          Case{12.5, "spd_minus", 1, 10, 1}, Case{12.5, "spd_minus", 2, 10, 1},
                          Case{54.9, "spd_plus", 1, 55, 10}, Case{10.1, "spd_minus", 1, 10, 1},
                          Case{47.5, "spd_plus", 1, 52.5, 7}, Case{12.5, "spd_plus", 1, 17.5, 7}}) {
        SCOPED_TRACE(std::to_string(c.from) + " " + c.kind + " x" + std::to_string(c.taps));
        h.state().frame_rate = c.from;
        h.state().speedb = 7;
        const double adverts = h.park_adverts();
        taps(c.kind, c.taps);
        EXPECT_EQ(h.state().frame_rate, c.rate);
        EXPECT_EQ(h.app->frame_rate(), c.rate);
        EXPECT_EQ(h.state().speedb, c.level);
        EXPECT_EQ(h.state().adverts, adverts + c.taps);
    }
}

TEST_F(Controls, LoopLengthStepsBy32BetweenTheBoundsTestedBeforeTheStep) {
    // end_plus shortens the loop: 32 steps of 32 take 1280 down to 256, and the readout from 40 to
    // 8.
    taps("end_plus", 32);
    EXPECT_EQ(h.state().ending, 256);
    EXPECT_EQ(h.state().speede, 8);
    h.step(5);  // the last accepted tap's flash is over
    const double adverts = h.state().adverts;
    taps("end_plus", 1);
    EXPECT_EQ(h.state().ending, 256);
    EXPECT_EQ(h.state().speede, 8);
    EXPECT_EQ(h.state().adverts, adverts + 1);
    EXPECT_EQ(h.el("end_plus").opacity, 0);
    h.step();
    EXPECT_EQ(h.text_at(560, 55), "8");
    EXPECT_EQ(h.el("object36").x, 256);
    // Only 32 of these 40 taps are accepted; the other eight meet the bound at 1280.
    taps("end_minus", 40);
    EXPECT_EQ(h.state().ending, 1280);
    EXPECT_EQ(h.state().speede, 40);
}

TEST_F(Controls, FromAnOffGridLoopEndTheLastStepPassesTheBound) {
    // As a preset leaves it: 1102 with the readout at its old value.
    h.state().ending = 1102;
    // The sixth tap finds 1262, still under 1280, and steps to 1294; the seventh is refused.
    taps("end_minus", 7);
    EXPECT_EQ(h.state().ending, 1102 + 6 * 32);
    EXPECT_EQ(h.state().speede, 46);
    h.state().ending = 1102;
    // The 27th tap finds 270, still above 256, and steps to 238; the last three are refused.
    // Setting ending by hand left the readout at 46, hence 46 - 27.
    taps("end_plus", 30);
    EXPECT_EQ(h.state().ending, 1102 - 27 * 32);
    EXPECT_EQ(h.state().speede, 46 - 27);
}

TEST_F(Controls, AShortTapOnHoldToResetCountsOneTapAndResetsNothing) {
    h.state().r[3] = 1;
    const double adverts = h.park_adverts();
    h.press("hold_to_reset");
    h.step();
    EXPECT_EQ(h.text_at(355, 50), "49");
    h.release();
    h.step();
    EXPECT_EQ(h.text_at(355, 50), "50");
    EXPECT_EQ(h.state().adverts, adverts + 1);
    EXPECT_EQ(h.state().r[3], 1);
}

TEST_F(Controls, HoldToResetAfter49FramesDoesNothingAndThe50thResets) {
    GlobalState& s = h.state();
    s.r[3] = 1;
    // Moves the values off their defaults, the rate to 45 and the loop end to 1216, so that the
    // checks after the reset can tell a restored value from an untouched one.
    taps("spd_plus", 3);
    taps("end_plus", 2);
    h.tap("go_right_o");
    h.step(2);
    const double adverts = s.adverts;
    h.el("player_o").y = 1;  // marks the old world: re-creation puts the playhead back at its layout place
    const double layout_y = h.el("player_o").ystart;

    h.press("hold_to_reset");
    h.step(49);
    EXPECT_EQ(h.text_at(355, 50), "1");
    EXPECT_EQ(s.r[3], 1);
    EXPECT_EQ(h.el("player_o").y, 1);
    h.step();  // the 50th held frame
    EXPECT_EQ(s.r[3], 0);
    EXPECT_EQ(h.el("player_o").y, layout_y);  // main_r was built again
    EXPECT_EQ(h.el("player_o").x, 0);
    EXPECT_EQ(s.frame_rate, 30);
    EXPECT_EQ(s.speedb, 5);
    EXPECT_EQ(s.ending, 1280);
    EXPECT_EQ(s.speede, 40);
    EXPECT_EQ(s.moving, 0);
    EXPECT_EQ(s.movingb, 0);
    EXPECT_EQ(s.adverts, adverts);  // no release yet
    EXPECT_EQ(h.world().camera_x, 0);
    // The rebuilt control starts from a full count of 50, although the press that caused the reset
    // is still down.
    EXPECT_EQ(h.el("hold_to_reset").vars(), (Vars{{"reset", 50}}));

    // Still held: the new control counts down and resets again 50 held frames later.
    h.step();
    EXPECT_EQ(h.text_at(355, 50), "49");
    s.r[7] = 1;
    // With the step above this makes 49 held frames, one short of the second reset.
    h.step(48);
    EXPECT_EQ(s.r[7], 1);
    h.step();
    EXPECT_EQ(s.r[7], 0);
    h.release();
    h.step();
    // One press that spans two resets still counts as a single tap, added at the release.
    EXPECT_EQ(s.adverts, adverts + 1);
}

TEST_F(Controls, SlidingOffHoldToResetAfter49FramesCancelsWithoutATap) {
    h.state().r[3] = 1;
    const double adverts = h.park_adverts();
    h.press("hold_to_reset");
    h.step(49);
    // The pointer leaves before what would be the 50th held frame, so that frame restores the
    // count to 50 instead of resetting.
    h.move_to(640, 300);
    h.step();
    EXPECT_EQ(h.text_at(355, 50), "50");
    h.release();
    h.step(3);
    EXPECT_EQ(h.state().r[3], 1);
    EXPECT_EQ(h.state().adverts, adverts);
}

TEST_F(Controls, EveryControlHasATouchAreaOnTheSequencerScreenClearOfTheBanner) {
    for (const char* kind : {"stop_play_o", "hold_to_reset", "spd_plus", "spd_minus", "end_plus", "end_minus",
                             "go_left_o", "go_right_o"}) {
        const Box b = h.world().box(h.el(kind));
        EXPECT_GT(b.right - b.left, 44) << kind;  // a comfortable target
        EXPECT_GT(b.bottom - b.top, 44) << kind;
        EXPECT_GE(b.left, 0) << kind;
        EXPECT_LE(b.right, 1280) << kind;
        EXPECT_LE(b.bottom, 630) << kind;
    }
}

}  // namespace
}  // namespace sb::test
