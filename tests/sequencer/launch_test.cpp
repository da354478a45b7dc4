// Launch, the first state of main_r, and resets.
#include <gtest/gtest.h>

#include "sequencer/resets.hpp"
#include "model/step_ids.hpp"
#include "support/harness.hpp"

namespace sb::test {
namespace {

// Steps a fresh Harness from launch through room0 into main_r and checks the starting globals and
// cells. The later tests begin in main_r, plant values in the state and elements the app runs on,
// call resets directly and compare what it rewrites with what it leaves alone. They look straight
// after the call, or after one more step where the playhead's motion matters.
TEST(Launch, NothingOfMainExistsOrSoundsForFiftyFrames) {
    Harness h;
    for (int id : kStepIds) h.state().r[static_cast<size_t>(id)] = 1;  // would sound at once in main_r
    for (int f = 0; f < 49; ++f) {
        h.step();
        ASSERT_EQ(h.world().name(), "room0") << "frame " << f;
        ASSERT_EQ(h.world().find("player_o"), nullptr);
    }
    EXPECT_TRUE(h.plays.empty());
    h.step();  // frame 49: goto_room0's timer enters main_r at the end of the frame
    EXPECT_EQ(h.frame(), 49);
    EXPECT_EQ(h.world().name(), "main_r");
    EXPECT_TRUE(h.plays.empty());
    EXPECT_TRUE(h.hs->display.direct_drawing);
    EXPECT_FALSE(h.hs->display.power_saving);
}

TEST(Launch, MainStartsWithTheDefaultRhythm) {
    Harness h;
    h.to_main();
    const GlobalState& s = h.state();
    EXPECT_EQ(s.on, 0);
    EXPECT_EQ(s.spd, 16);
    EXPECT_EQ(s.ss, 0);
    EXPECT_EQ(s.ending, 1280);
    EXPECT_EQ(s.frame_rate, 30);
    EXPECT_EQ(s.speedb, 5);
    EXPECT_EQ(s.speede, 40);
    EXPECT_EQ(s.movingb, 0);
    EXPECT_EQ(s.moving, 0);
    for (int id : kStepIds) EXPECT_EQ(s.r[static_cast<size_t>(id)], 0) << id;
    EXPECT_EQ(s.sndd1, 2);
    EXPECT_EQ(s.sndd2, 3);
    EXPECT_EQ(s.sndd3, 34);
    EXPECT_EQ(s.snddb1, Value("drum1"));
    EXPECT_EQ(s.snddb2, Value("drum2"));
    EXPECT_EQ(s.snddb3, Value("eff1"));
    EXPECT_EQ(s.choice, 0);
    // to_main stops at the end of frame 49, before main_r has run a frame of its own. That first
    // frame asks for an advertisement and clears adverts to 0, so one more step here would lose
    // the 7.
    EXPECT_EQ(s.adverts, 7);
    for (int id : kStepIds) {
        const Element& cell = h.el(cell_kind(id));
        EXPECT_EQ(cell.x, default_x(id)) << id;
        EXPECT_EQ(cell.image, "sprt0");
    }
    EXPECT_EQ(h.world().camera_x, 0);
}

struct ResetFixture : ::testing::Test {
    Harness h;
    void SetUp() override { h.to_main(); }
    Context ctx() { return Context{h.state(), h.world(), h.hs->services, settings}; }
    Settings settings = default_settings();
};

TEST_F(ResetFixture, ResetsWhilePausedPlaysOnFromWhereThePlayheadStands) {
    h.step(20);
    h.tap("stop_play_o");
    h.step(3);
    ASSERT_EQ(h.state().on, 1);
    // The pause has already put the playhead back at 0, so x is 0 here, and the one step after the
    // reset, at speed 16, brings it to 16.
    const double x = h.el("player_o").x;
    auto c = ctx();
    resets(c);
    EXPECT_EQ(h.state().on, 0);
    EXPECT_EQ(h.state().spd, 16);
    h.step();
    EXPECT_EQ(h.el("player_o").x, x + 16);
}

TEST_F(ResetFixture, ResetsClearsTheRhythmButKeepsReadoutsAndSelectorsLook) {
    GlobalState& s = h.state();
    s.r[3] = 1;
    s.r[44] = 1;
    h.el("obj3").image = "sprt1";
    // obj44 is the fourth cell of track 3, so its home is 64 + 3 * 128 = 448, the x expected after
    // the reset.
    h.el("obj44").x = 0;
    s.ending = 640;
    s.speede = 20;
    s.speedb = 9;
    s.frame_rate = 50;
    s.moving = 2;
    s.movingb = 832;
    s.sndd2 = 47;
    s.snddb2 = "snare";
    s.choice = 2;
    s.adverts = 3;
    s.save[4] = "mine";
    h.el("go_right_o").opacity = 1;
    h.el("spd_plus").opacity = 1;
    // The reset hides the button at once but does not cancel this timer. No frame is stepped
    // before the checks, so it must still be running at the end.
    h.el("spd_plus").set_timer(0, 3);
    auto c = ctx();
    resets(c);
    for (int id : kStepIds) EXPECT_EQ(s.r[static_cast<size_t>(id)], 0);
    EXPECT_EQ(h.el("obj3").image, "sprt0");
    EXPECT_EQ(h.el("obj44").x, 448);
    EXPECT_EQ(s.ending, 1280);
    EXPECT_EQ(s.frame_rate, 30);
    EXPECT_EQ(s.moving, 0);
    EXPECT_EQ(s.sndd2, 3);
    EXPECT_EQ(s.snddb2, Value("drum2"));
    EXPECT_EQ(s.choice, 0);
    EXPECT_EQ(h.el("go_right_o").opacity, 0);
    EXPECT_EQ(h.el("spd_plus").opacity, 0);
    // Left alone:
    EXPECT_EQ(s.speede, 20);
    EXPECT_EQ(s.speedb, 9);
    EXPECT_EQ(s.movingb, 832);
    EXPECT_EQ(s.adverts, 3);
    EXPECT_EQ(s.save[4], Value("mine"));
    EXPECT_TRUE(h.el("spd_plus").timer_running(0));
}

}  // namespace
}  // namespace sb::test
