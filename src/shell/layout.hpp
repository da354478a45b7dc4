// layout.hpp: where everything stands, named once. The worlds of the app and the
// places of their elements and of the art behind them, in world coordinates: 1280 x 720
// per screen, the bottom 90 units of every screen kept free for the banner. Builders,
// art and tests read these names; no other file states a size or a position of them.
#pragma once

#include "model/context.hpp"

namespace sb {

namespace layout {

struct Rect {
    double x = 0, y = 0, w = 0, h = 0;
    constexpr double cx() const { return x + w / 2; }
    constexpr double cy() const { return y + h / 2; }
    constexpr double right() const { return x + w; }
    constexpr double bottom() const { return y + h; }
};
// A rectangle of size w x h centred on (cx, cy).
constexpr Rect centred(double cx, double cy, double w, double h) { return Rect{cx - w / 2, cy - h / 2, w, h}; }

// The bar of controls along the top of the sequencer screen.
constexpr Rect kPlayPause{15, 78, 180, 64};      // stop_play_o stands at its centre
constexpr Rect kHoldToReset{280, 32, 150, 92};   // hold_to_reset: a light pad under its countdown
constexpr double kPadSize = 64;                  // every - / + and nudge pad
constexpr double kPadY = 78;                     // the pads' centre line
constexpr double kGroupTop = 24, kGroupHeight = 120;

// A captioned group of two pads around a readout well.
struct PadGroup {
    double x0, x1;          // the group's frame
    double left_x, right_x; // the pads' centres
    const char* title;
    char left_symbol, right_symbol;
    constexpr double mid() const { return (left_x + right_x) / 2; }
};
constexpr PadGroup kLength{440, 680, 482, 638, "LENGTH", '-', '+'};         // end_plus, end_minus
constexpr PadGroup kNudge{710, 950, 752, 908, "NUDGE / POSITION", '<', '>'};  // go_left_o, go_right_o
constexpr PadGroup kTempo{990, 1230, 1032, 1188, "TEMPO", '-', '+'};         // spd_minus, spd_plus
constexpr Rect kReadoutWell{-44, 48, 88, 46};  // x relative to a group's mid

// The step grid: three rows of cells (a cell's x is the centre of its image).
constexpr double kRowY[3] = {232, 368, 504};
constexpr double kCellSize = 112;
constexpr double kLaneHeight = 128;
constexpr double kLabelTagW = 96, kLabelTagH = 34;  // under a track label, on a row's first cell
constexpr double kPlayheadStartX = 0;
constexpr double kGridTop = 164, kGridBottom = 572;
constexpr double kPlayheadY = kGridTop;  // top of the playhead line
constexpr double kLoopEndX = 1280;       // where the loop-end marker is laid out
constexpr double kStepNumberY = 576;

// The line under the grid saying what a tap on a pad does now.
constexpr Rect kHint = centred(640, 612, 900, 24);

// The start-up screen's name and emblem, painted sharp over its smooth backdrop.
constexpr Rect kSplashTitle{300, 140, 680, 200};
constexpr Rect kSplashGrid{352, 364, 576, 230};

// The screens of main_r: camera positions.
constexpr double kSoundScreenX = 2560;
constexpr double kSavesScreenX = 3840;

}  // namespace layout

// Defines the start-up world "room0" and "main_r".
void define_worlds(Context& c);

}  // namespace sb
