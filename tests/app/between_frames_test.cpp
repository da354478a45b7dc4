// What a host draws between the app's frames: where the playhead's drawing goes as the
// frame passes (along, through the loop end, paused), which controls a waiting press
// lights, and that asking changes nothing of the app: its next frames are the frames of
// a twin that was never asked.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "app/between_frames.hpp"
#include "app/trace.hpp"
#include "support/harness.hpp"

namespace sb {
namespace {

TEST(BetweenFrames, PlayheadGoesOnTowardWhereTheNextFrameTakesIt) {
    struct Case {
        const char* what;
        double x, speed, ending, fraction, shift;
    };
    const std::vector<Case> cases = {
        {"at the start of the frame, where the frame drew it", 512, 16, 1280, 0, 0},
        {"half way", 512, 16, 1280, 0.5, 8},
        {"a quarter, at tempo 1 too", 96, 16, 1280, 0.25, 4},
        {"a frame's length is the next frame's place", 512, 16, 1280, 1, 16},
        {"never past it when the refresh is late", 512, 16, 1280, 1.7, 16},
        {"paused: it stands", 512, 0, 1280, 0.5, 0},
        {"past a short loop's end before the wrap, on as the next frame goes", 1088, 16, 1102, 0.5, 8},
        {"at the loop end it goes on from the start: 1280 is 0", 1280, 16, 1280, 0.5, 8 - 1280},
        {"a frame's length after the wrap is the next frame's x, 16", 1280, 16, 1280, 1, 16 - 1280},
        {"past the loop end: from 0, as the next frame wraps it there", 1104, 16, 1102, 0.25, 4 - 1104},
    };
    for (const Case& c : cases) EXPECT_DOUBLE_EQ(playhead_shift(c.x, c.speed, c.ending, c.fraction), c.shift) << c.what;
}

// 1270 < 1272, so the next frame does not wrap: it goes on to 1286.
TEST(BetweenFrames, PlayheadShortOfTheEndIsNotWrapped) {
    EXPECT_DOUBLE_EQ(playhead_shift(1270, 16, 1272, 0.5), 8);
}

std::string trace_of(App& app) {
    std::ostringstream out;
    write_trace_line(out, app, FrameRecord{});
    return out.str();
}

TEST(BetweenFrames, APressWaitingLightsTheControlsItWillReachAndNothingElse) {
    test::Harness h;
    h.to_main();
    h.step(3);
    const Box cell = h.world().box(h.el("obj3"));
    const double cx = (cell.left + cell.right) / 2 - h.world().camera_x, cy = (cell.top + cell.bottom) / 2;
    EXPECT_TRUE(between_frames(*h.app, 0.5).pressed.empty()) << "nothing pressed, nothing lit";

    h.press_at(cx, cy);
    const BetweenFrames b = between_frames(*h.app, 0.5);
    ASSERT_EQ(b.pressed.size(), 1u);
    EXPECT_EQ(b.pressed[0].left, cell.left);
    EXPECT_EQ(b.pressed[0].top, cell.top);
    EXPECT_EQ(b.pressed[0].right, cell.right);
    EXPECT_EQ(b.pressed[0].bottom, cell.bottom);
    EXPECT_EQ(b.moved, "playhead");
    // The frame takes the press: nothing waits, nothing is lit any more; the cell
    // switches in the frame after.
    h.step();
    EXPECT_TRUE(between_frames(*h.app, 0.5).pressed.empty());
    h.release();
    h.step();
    EXPECT_EQ(h.state().r[3], 1) << "the press reached the cell";

    // A press on the background between the rows reaches no control; one off the screen
    // reaches nothing at all.
    const Box row1 = h.world().box(h.el("obj1")), row2 = h.world().box(h.el("obj21"));
    const double gap_x = row1.left / 2, gap_y = (row1.bottom + row2.top) / 2;
    for (const auto& [x, y] : std::vector<std::pair<double, double>>{{gap_x, gap_y}, {-5, cy}, {1280, cy}}) {
        EXPECT_TRUE(pressed_boxes(h.world(), x, y).empty()) << x << ", " << y;
    }
    // An invisible control takes taps and so is lit too: TEMPO + at rest.
    const Box plus = h.world().box(h.el("spd_plus"));
    const auto lit = pressed_boxes(h.world(), (plus.left + plus.right) / 2, (plus.top + plus.bottom) / 2);
    ASSERT_FALSE(lit.empty());
    EXPECT_EQ(lit.back().left, plus.left);
}

TEST(BetweenFrames, AskingChangesNothingOfTheAppsFrames) {
    test::Harness asked, twin;
    for (test::Harness* h : {&asked, &twin}) {
        h->to_main();
        h->step(2);
        h->tap("obj1");
        h->step(3);
        h->press("obj5");
    }
    for (int f = 0; f < 40; ++f) {
        for (double fraction : {0.0, 0.3, 0.6, 0.99}) between_frames(*asked.app, fraction);
        if (f == 2) {
            asked.release();
            twin.release();
        }
        asked.step();
        twin.step();
        ASSERT_EQ(trace_of(*asked.app), trace_of(*twin.app)) << "frame " << asked.frame();
    }
}

}  // namespace
}  // namespace sb
