// layout.hpp: where everything stands, named once. The worlds of the app and the
// places of their elements and of the art behind them, in world coordinates: 1280 x 720
// per screen, the bottom 90 units of every screen kept free for the banner. Builders,
// art and tests read these names; no other file states a size or a position of them.
#pragma once

#include "model/context.hpp"
#include "platform/ads.hpp"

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

// The sequencer screen. The bar of controls along its top.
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

// The preset row under the bar: five buttons, each with its name on it (the name's top
// is 12 above the button's centre).
constexpr double kPresetY = 180;
constexpr double kPresetW = 216, kPresetH = 60;
constexpr double kPresetX[5] = {144, 392, 640, 888, 1136};

// The step grid: three rows of cells (a cell's x is the centre of its image, and its
// place in the rhythm: columns 128 apart from 64).
constexpr double kRowY[3] = {276, 396, 516};
constexpr double kCellW = 112, kCellH = 104;
constexpr double kLaneHeight = 120;
constexpr double kLabelTagW = 96, kLabelTagH = 34;  // under a track label, on a row's first cell
constexpr double kPlayheadStartX = 0;
constexpr double kGridTop = 216, kGridBottom = 576;
constexpr double kPlayheadY = kGridTop;  // top of the playhead line
constexpr double kLoopEndX = 1280;       // where the loop-end marker is laid out
constexpr double kStepNumberY = 578;

// The line under the grid saying what a tap on a pad does now.
constexpr Rect kHint = centred(640, 608, 600, 22);

// The bottom of every screen: the banner's place in the middle stays free of controls
// (a phone banner of 320 x 50 density-independent pixels takes about this much).
constexpr Rect kBanner{340, 630, 600, 90};
static_assert(ad_look::kBannerW <= kBanner.w && ad_look::kBannerH <= kBanner.h, "the stand-in's banner fits its place");
// The sequencer screen's ways to the other two screens, either side of the banner.
constexpr Rect kToSaves{24, 604, 308, 80};    // goto_training_o; "Saved Rhythms" stands on it
constexpr Rect kToSounds{948, 604, 308, 80};  // go_to_snd_room

// A screen's places are given from its own left edge; add the screen's origin.
// The sound screen.
constexpr Rect kSoundsBack{16, 80, 160, 80};      // go_to_main_room
constexpr Rect kTransportChip{196, 88, 156, 64};  // behind the second play/pause label (2834, 110)
constexpr double kSelectorY = 126;                // their labels' tops are 112
constexpr double kSelectorW = 144, kSelectorH = 76;
constexpr double kSelectorX[3] = {830, 985, 1140};  // 3390, 3545, 3700 on the world
// Fifty sound buttons, ten a row, grouped by family in the sound table's families.
constexpr int kSoundColumns = 10;
constexpr double kSoundPitchX = 124, kSoundPitchY = 88;
constexpr double kSoundLeft = 20 + kSoundPitchX / 2, kSoundTop = 236;  // the first button's centre
constexpr double kFamilyLegendY = 178;
constexpr double kSoundW = 116, kSoundH = 76;

// The saves screen.
constexpr Rect kSavesBack{16, 20, 196, 68};  // go_to_main_o; "Back  " is drawn at 170, 40
constexpr Rect kPromo[2] = {{40, 112, 560, 150}, {680, 112, 560, 150}};  // promo_1_o, promo_2_o
// Ten slots in two rows of five, around their names' and countdowns' fixed places.
constexpr double kSlotW = 232, kSlotH = 130;
constexpr double kSlotX[5] = {130, 380, 640, 890, 1140};  // centres; names at 3970, 4220, 4480, 4730, 4980
constexpr double kSlotY[2] = {370, 516};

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
