// places.hpp: the sequencer screen's named places (model/places.hpp says how the
// places are kept): the bar of controls along its top, the step grid and the line
// under it. The elements that draw here, their art and the tests read these names.
#pragma once

#include "model/places.hpp"

namespace sb::layout {

// The bar of controls along the top.
// stop_play_o stands at the centre of its place, as tall as every pad; its label PAUSE /
// PLAY stands at (kPlayPause.cx(), kTransportLabelY), under the sign that says the same.
constexpr double kPadSize = 80;                  // every - / + and nudge pad, and play/pause's height
constexpr Rect kPlayPause{15, 56, 180, kPadSize};
constexpr double kTransportSignY = 82, kTransportSignH = 22;  // the sign's centre and height
constexpr double kTransportLabelY = 99;                       // the label's top
constexpr double kBrandY = 18;                                // the app's name above it
constexpr Rect kHoldToReset{284, 12, 142, 128};  // hold_to_reset: a light pad under its countdown
constexpr double kResetCountY = 50;              // the countdown's top, at the pad's centre line
constexpr double kResetRingY = 60, kResetRingR = 24;  // the ring that fills while it is held
constexpr int kResetRingSegments = 10;
constexpr double kPadY = 70;                     // the pads' centre line
constexpr double kGroupTop = 12, kGroupHeight = 128;
constexpr double kReadoutY = 55;                 // the readouts' tops, at their groups' mids
constexpr double kUnitsY = 108;                  // the readouts' units, under their wells and pads

// A group of two pads around a readout well (the units under the readout name it).
struct PadGroup {
    double x0, x1;          // the group's frame
    double left_x, right_x; // the pads' centres
    char left_symbol, right_symbol;
    constexpr double mid() const { return (left_x + right_x) / 2; }
};
// Their readouts stand at the groups' mids: 560, 830 and 1110.
constexpr PadGroup kLength{430, 690, 476, 644, '-', '+'};   // end_plus, end_minus
constexpr PadGroup kNudge{700, 960, 746, 914, '<', '>'};    // go_left_o, go_right_o
constexpr PadGroup kTempo{980, 1240, 1026, 1194, '-', '+'};  // spd_minus, spd_plus
constexpr Rect kReadoutWell{-38, 48, 76, 44};  // x relative to a group's mid

// The step grid: three rows of cells (a cell's x is the centre of its image, and its
// place in the rhythm: columns 128 apart from 64), the lanes close together so that
// UNDO fits under the grid, clear of the cells, at a finger's height.
constexpr double kCellW = 112, kCellH = 104;
constexpr double kLaneHeight = 112;
constexpr double kRowY[3] = {278, 278 + kLaneHeight, 278 + 2 * kLaneHeight};
constexpr double kLabelTagW = 100, kLabelTagH = 38;  // under a track label, on a row's first cell
constexpr double kTrackLabelW = kLabelTagW - 12;  // a label's lines, each shortened to it
constexpr double kPlayheadStartX = 0;
constexpr double kGridTop = kRowY[0] - kLaneHeight / 2, kGridBottom = kRowY[2] + kLaneHeight / 2;
constexpr double kPlayheadY = kGridTop;  // top of the playhead line
constexpr double kLoopEndX = 1280;       // where the loop-end marker is laid out
constexpr double kStepNumberY = kGridBottom;
// Where a lit cell nudged off the screen is shown, at the screen's edge in its row.
constexpr double kEdgeMarkerW = 34, kEdgeMarkerH = 60;

// The line under the grid saying what a tap on a pad does now.
constexpr Rect kHint = centred(640, 610, 600, 28);
// Where a message about the rhythm stands on the sequencer screen: its two lines of the
// small face (a line is 1.17 em), the first over the step numbers, the second where the
// hint line's text stands; its backing covers both rows from kNoticeTop.
constexpr double kNoticeLine = 28, kNoticeW = kHint.w;
constexpr double kNoticeY = kHint.y + 1 - kNoticeLine;
constexpr double kNoticeTop = kGridBottom;

}  // namespace sb::layout
