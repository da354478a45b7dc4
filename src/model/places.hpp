// places.hpp: where everything stands, named once: the places of the elements and of
// the art behind them, in world coordinates, 1280 x 720 per screen. The builders, the
// art, the elements that draw at their own places and the tests read these names; no
// other file states a size or a position of them (the fixed places of the app's texts
// stay with the elements that draw them).
#pragma once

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
// Every control is a comfortable finger's width or more: about 88 units, 8 mm and up
// on a phone held sideways.
// stop_play_o stands at the centre of its place, as tall as every pad; its label PAUSE /
// PLAY stands at (105, 99), under the sign that says the same.
constexpr Rect kPlayPause{15, 52, 180, 88};
constexpr double kTransportSignY = 82, kTransportSignH = 22;  // the sign's centre and height
constexpr double kBrandY = 18;                                // the app's name above it
constexpr Rect kHoldToReset{284, 20, 142, 120};  // hold_to_reset: a light pad under its countdown (355, 50)
constexpr double kResetRingY = 61, kResetRingR = 25;  // the ring that fills while it is held
constexpr int kResetRingSegments = 10;
constexpr double kPadSize = 88;                  // every - / + and nudge pad
constexpr double kPadY = 70;                     // the pads' centre line
constexpr double kGroupTop = 14, kGroupHeight = 132;
constexpr double kUnitsY = 96;                   // the readouts' units, under their wells

// A captioned group of two pads around a readout well.
struct PadGroup {
    double x0, x1;          // the group's frame
    double left_x, right_x; // the pads' centres
    const char* title;
    char left_symbol, right_symbol;
    constexpr double mid() const { return (left_x + right_x) / 2; }
};
// Their readouts stand at the groups' mids: 560, 830 and 1110, y 55.
constexpr PadGroup kLength{430, 690, 476, 644, "LENGTH", '-', '+'};          // end_plus, end_minus
constexpr PadGroup kNudge{700, 960, 746, 914, "NUDGE / POSITION", '<', '>'};  // go_left_o, go_right_o
constexpr PadGroup kTempo{980, 1240, 1026, 1194, "TEMPO", '-', '+'};         // spd_minus, spd_plus
constexpr Rect kReadoutWell{-38, 48, 76, 44};  // x relative to a group's mid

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
// Where a lit cell nudged off the screen is shown, at the screen's edge in its row.
constexpr double kEdgeMarkerW = 34, kEdgeMarkerH = 60;

// The line under the grid saying what a tap on a pad does now.
constexpr Rect kHint = centred(640, 608, 600, 22);

// The bottom of every screen: the banner's place in the middle stays free of controls
// (a phone banner of 320 x 50 density-independent pixels takes about this much).
constexpr Rect kBanner{340, 630, 600, 90};
static_assert(ad_look::kBannerW <= kBanner.w && ad_look::kBannerH <= kBanner.h, "the stand-in's banner fits its place");
// The sequencer screen's ways to the other two screens, either side of the banner.
constexpr Rect kToSaves{24, 604, 308, 80};    // goto_training_o; "Saved Rhythms" stands on it
constexpr Rect kToSounds{948, 604, 308, 80};  // go_to_snd_room

// UNDO, for a few seconds after the rhythm was replaced whole: under the grid over the
// hint line and the step numbers (no control stands there), and on the saves screen at
// the top right (from that screen's left edge).
constexpr double kUndoW = 260, kUndoH = 52;
constexpr Rect kUndoOnSequencer = centred(640, 603, kUndoW, kUndoH);
constexpr Rect kUndoOnSaves{1004, 26, kUndoW, kUndoH};
// Where a message about the rhythm stands on the sequencer screen: the hint line's place.
constexpr double kNoticeY = kHint.y;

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
// Ten slot cards in two rows of five, centred under their names (saves/save_slot.hpp
// has the names' and countdowns' fixed places; slot_card below, what a card shows).
constexpr double kSlotW = 232, kSlotH = 130;
constexpr double kSlotX[5] = {130, 380, 640, 890, 1140};  // centres; names at 3970, 4220, 4480, 4730, 4980
constexpr double kSlotY[2] = {370, 516};
// Share and export, either side of the banner in the places the sequencer screen's
// ways to the other screens take.
constexpr Rect kShare = kToSaves;
constexpr Rect kExport = kToSounds;

// The start-up screen's name and emblem, painted sharp over its smooth backdrop.
constexpr Rect kSplashTitle{300, 140, 680, 200};
constexpr Rect kSplashGrid{352, 364, 576, 230};

// The app's icon, in units of its own picture (painted at 1 pixel a unit).
constexpr double kIconSize = 256;

// The screens of main_r: camera positions.
constexpr double kSoundScreenX = 2560;
constexpr double kSavesScreenX = 3840;

}  // namespace layout

// The slot's card and what is drawn on it, relative to the slot's position (the card's
// centre). The layout places the cards; the art paints them to these sizes.
namespace slot_card {
constexpr double kW = layout::kSlotW, kH = layout::kSlotH;
// A name line is shortened to this width, and to two lines: the card's height.
constexpr double kNameWidth = kW - 16;
constexpr int kNameLines = 2;
// The saved steps in small along the card's top: a dot per step, a row per track.
constexpr double kDotW = 14, kDotH = 8;
constexpr double kDotPitchX = 18, kDotPitchY = 11;
constexpr double kDotsX = -kDotPitchX * 4.5, kDotsY = -51;  // the centre of step 1 of track 1
// A pill behind the countdown, its top at the text's top, ending where the capitals of a
// long name begin (a name's top stands 7 or 8 below the countdown's), so it lies behind
// the digits and never behind the name's letters.
constexpr double kCountW = 30, kCountH = 12, kCountDrop = 0;
// The bar of held frames along the card's bottom: one tick a frame up to the prompt.
constexpr int kTicks = 59;
constexpr double kBarW = 206, kBarH = 5;
constexpr double kBarX = -kBarW / 2, kBarY = kH / 2 - 10;  // its top-left corner
constexpr double kTickPitch = kBarW / kTicks;
// The bubble over the card's top edge (first row) or under its bottom edge (second row),
// its pointer towards the card: kTipH tall with the pointer, its origin the top centre.
constexpr double kTipW = 252, kTipH = 38, kTipGap = 2, kTipPointer = 6;
constexpr double kTipTextY = 3;  // the text's top below the top of the bubble's body
// The bubble shows from this many held frames on, so that a quick tap does not flash it.
constexpr int kTipAfter = 6;
// A note over the card's top strip, clear of the name and the countdown under it: what a
// tap or a save just did. Its lines, in the small face, stand kNoteLine apart.
constexpr double kNoteW = kW - 16, kNoteH = 48, kNoteY = -38;  // kNoteY: its centre
constexpr double kNoteLine = 22;
}  // namespace slot_card

}  // namespace sb
