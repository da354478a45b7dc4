// places.hpp: where everything stands, named once: the places of the elements and of
// the art behind them, in world coordinates, 1280 x 720 per screen. The builders, the
// art, the elements that draw at their own places and the tests read these names; no
// other file states a size or a position of them (the fixed places of the app's texts
// stay with the elements that draw them).
#pragma once

#include "platform/ads.hpp"
#include "platform/audio.hpp"
#include "platform/world.hpp"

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

// The least a control's touch area measures on its smaller side, and the least em
// size of a text a user reads (see below).
constexpr double kMinTouch = 76, kMinText = 24;

// The sequencer screen. The bar of controls along its top.
// Every control is at least kMinTouch on its smaller side and every text at least
// kMinText tall: on a 6.4-inch 2400 x 1080 phone held sideways the 720-unit world is
// 360 CSS px, one unit 0.0925 mm, so these are 7 mm and 12 CSS px.
// stop_play_o stands at the centre of its place, as tall as every pad; its label PAUSE /
// PLAY stands at (105, 99), under the sign that says the same.
constexpr double kPadSize = 80;                  // every - / + and nudge pad, and play/pause's height
constexpr Rect kPlayPause{15, 56, 180, kPadSize};
constexpr double kTransportSignY = 82, kTransportSignH = 22;  // the sign's centre and height
constexpr double kBrandY = 18;                                // the app's name above it
constexpr Rect kHoldToReset{284, 12, 142, 128};  // hold_to_reset: a light pad under its countdown (355, 50)
constexpr double kResetRingY = 60, kResetRingR = 24;  // the ring that fills while it is held
constexpr int kResetRingSegments = 10;
constexpr double kPadY = 70;                     // the pads' centre line
constexpr double kGroupTop = 12, kGroupHeight = 128;
constexpr double kUnitsY = 108;                  // the readouts' units, under their wells and pads

// A group of two pads around a readout well (the units under the readout name it).
struct PadGroup {
    double x0, x1;          // the group's frame
    double left_x, right_x; // the pads' centres
    char left_symbol, right_symbol;
    constexpr double mid() const { return (left_x + right_x) / 2; }
};
// Their readouts stand at the groups' mids: 560, 830 and 1110, y 55.
constexpr PadGroup kLength{430, 690, 476, 644, '-', '+'};   // end_plus, end_minus
constexpr PadGroup kNudge{700, 960, 746, 914, '<', '>'};    // go_left_o, go_right_o
constexpr PadGroup kTempo{980, 1240, 1026, 1194, '-', '+'};  // spd_minus, spd_plus
constexpr Rect kReadoutWell{-38, 48, 76, 44};  // x relative to a group's mid

// The preset row under the bar: five buttons, each with its name on it (the name's top
// is kNameRise above the button's centre, presets/preset_button.hpp).
constexpr double kPresetY = 182;
constexpr double kPresetW = 216, kPresetH = 76;
constexpr double kPresetX[5] = {144, 392, 640, 888, 1136};

// The step grid: three rows of cells (a cell's x is the centre of its image, and its
// place in the rhythm: columns 128 apart from 64), the lanes close together so that
// UNDO fits under the grid, clear of the cells, at a finger's height.
constexpr double kCellW = 112, kCellH = 104;
constexpr double kLaneHeight = 112;
constexpr double kRowY[3] = {278, 278 + kLaneHeight, 278 + 2 * kLaneHeight};
constexpr double kLabelTagW = 100, kLabelTagH = 38;  // under a track label, on a row's first cell
constexpr double kPlayheadStartX = 0;
constexpr double kGridTop = kRowY[0] - kLaneHeight / 2, kGridBottom = kRowY[2] + kLaneHeight / 2;
constexpr double kPlayheadY = kGridTop;  // top of the playhead line
constexpr double kLoopEndX = 1280;       // where the loop-end marker is laid out
constexpr double kStepNumberY = kGridBottom;
// Where a lit cell nudged off the screen is shown, at the screen's edge in its row.
constexpr double kEdgeMarkerW = 34, kEdgeMarkerH = 60;

// The line under the grid saying what a tap on a pad does now.
constexpr Rect kHint = centred(640, 610, 600, 28);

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
constexpr double kUndoW = 260, kUndoH = kMinTouch;
constexpr Rect kUndoOnSequencer{640 - kUndoW / 2, kRowY[2] + kCellH / 2, kUndoW, kUndoH};
constexpr Rect kUndoOnSaves{1004, 16, kUndoW, kUndoH};
static_assert(kUndoOnSequencer.bottom() <= kBanner.y, "UNDO stays above the banner's place");
// Where a message about the rhythm stands on the sequencer screen: its two lines of the
// small face (a line is 1.17 em), the first over the step numbers, the second where the
// hint line's text stands; its backing covers both rows from kNoticeTop.
constexpr double kNoticeLine = 28, kNoticeW = kHint.w;
constexpr double kNoticeY = kHint.y + 1 - kNoticeLine;
constexpr double kNoticeTop = kGridBottom;

// A screen's places are given from its own left edge; add the screen's origin.
// The sound screen.
constexpr Rect kSoundsBack{16, 80, 160, 80};      // go_to_main_room
constexpr Rect kTransportChip{196, 88, 156, 64};  // behind the second play/pause label (2834, 110)
constexpr double kSelectorY = 128;                // their labels' tops are 112
constexpr double kSelectorW = 144, kSelectorH = 84;
constexpr double kSelectorX[3] = {830, 985, 1140};  // 3390, 3545, 3700 on the world
// Fifty sound buttons, ten a row, grouped by family in the sound table's families.
constexpr int kSoundColumns = 10;
constexpr double kSoundPitchX = 124, kSoundPitchY = 84;
constexpr double kSoundLeft = 20 + kSoundPitchX / 2, kSoundTop = 252;  // the first button's centre
constexpr double kFamilyLegendY = 178;  // the families' names, over the first row
constexpr double kSoundW = 116, kSoundH = 76;
// The user's own sound for the sound tapped last, and the built-in one back: under the
// sounds, either side of the banner, where the sequencer screen has its ways out.
constexpr double kOwnSoundTop = kSoundTop + (kSoundCount / kSoundColumns - 1) * kSoundPitchY + kSoundH / 2 + 6;
constexpr double kOwnSoundH = kBanner.bottom() - kOwnSoundTop - 12;
constexpr Rect kOwnSound{kToSaves.x, kOwnSoundTop, kToSaves.w, kOwnSoundH};         // own_sound_o
constexpr Rect kBuiltinSound{kToSounds.x, kOwnSoundTop, kToSounds.w, kOwnSoundH};  // builtin_sound_o
// What they are doing or did, in up to two lines across the top of the screen, over the
// back button, the transport chip and the track selectors, where nothing else stands.
constexpr Rect kOwnSoundNotice{kSoundsBack.x, 16, kScreenW - 2 * kSoundsBack.x, kSoundsBack.y - 16 - 4};
// The ring round the sound tapped last.
constexpr double kSelectedRing = 6;

// The saves screen.
constexpr Rect kSavesBack{16, 14, 196, 80};  // go_to_main_o; "Back  " is drawn at 170, 40
constexpr Rect kPromo[2] = {{40, 108, 560, 148}, {680, 108, 560, 148}};  // promo_1_o, promo_2_o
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
// A pill behind the countdown's two digits, its top at the text's top. At a readable
// size the digits reach down beside a name's capitals (a name's top stands 7 or 8 below
// the countdown's, both places fixed): the name is drawn over the pill.
constexpr double kCountW = 40, kCountH = 28, kCountDrop = 0;
// The bar of held frames along the card's bottom: one tick a frame up to the prompt.
constexpr int kTicks = 59;
constexpr double kBarW = 206, kBarH = 5;
constexpr double kBarX = -kBarW / 2, kBarY = kH / 2 - 10;  // its top-left corner
constexpr double kTickPitch = kBarW / kTicks;
// The bubble over the card's top edge (first row) or under its bottom edge (second row),
// its pointer towards the card: kTipH tall with the pointer, its origin the top centre.
constexpr double kTipW = 252, kTipH = 44, kTipGap = 2, kTipPointer = 6;
constexpr double kTipTextY = 5;  // the text's top below the top of the bubble's body
// The bubble shows from this many held frames on, so that a quick tap does not flash it.
constexpr int kTipAfter = 6;
// A note over the card's top strip, clear of the name and the countdown under it: what a
// tap or a save just did. Its lines, in the small face, stand kNoteLine apart.
constexpr double kNoteW = kW - 16, kNoteH = 52, kNoteY = -39;  // kNoteY: its centre
constexpr double kNoteLine = layout::kMinText;
}  // namespace slot_card

}  // namespace sb
