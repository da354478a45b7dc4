// draw_layers.hpp: which elements are drawn over which. Everything else stands on
// layer 0, in layout order.
#pragma once

namespace sb::draw_layers {

// Step cells: a moved cell over one at its home, a lit cell over an unlit one, so that
// the pad seen on top is the pad a tap means.
constexpr int kCell = 1, kCellMoved = 1, kCellLit = 2;
constexpr int kPlayhead = 5;  // the playhead and the loop-end marker cross the cells
constexpr int kLabel = 6;     // the track labels stay readable where those lines cross them
constexpr int kNotice = 7;    // UNDO and messages over the hint line
constexpr int kOverlay = 9;   // fade overlays cover a whole screen

}  // namespace sb::draw_layers
