// places.hpp: the saves screen's named places, from the screen's left edge (add
// kSavesScreenX for the world's x), the slot card's places relative to its centre, and
// UNDO's on both screens it stands on. model/places.hpp says how the places are kept.
#pragma once

#include "model/places.hpp"
#include "platform/canvas.hpp"
#include "saves/slot_file.hpp"
#include "sequencer/places.hpp"

namespace sb {

namespace layout {

// The screen's left edge in the world: the camera's x while it shows.
constexpr double kSavesScreenX = 3840;
// The way to it, on the sequencer screen (goto_training_o, "Saved Rhythms" on it at
// kToSavesLabelY), and its way back: its arrow and "Back  " centred on the button
// together, the screen's title beside it at kSavesTitle, clear of the button.
constexpr Rect kToSaves = kCornerLeft;
constexpr double kToSavesLabelY = 625;
constexpr Rect kSavesBack{16, 14, 196, 80};  // go_to_main_o
constexpr double kSavesBackArrowX = 52;  // the arrow's centre, from the button's left edge
constexpr double kSavesLabelY = 40, kSavesBackLabelX = kSavesBack.x + kSavesBackArrowX + 78, kSavesTitleX = 486;
constexpr Rect kPromo[2] = {{40, 108, 560, 148}, {680, 108, 560, 148}};  // promo_1_o, promo_2_o
// Ten slot cards in two rows of five (slot_card below: what a card shows, and where).
constexpr double kSlotW = 232, kSlotH = 130;
constexpr double kSlotX[5] = {130, 380, 640, 890, 1140};  // centres: 3970, 4220, 4480, 4730, 4980 on the world
constexpr double kSlotY[2] = {370, 516};
// Share and export, either side of the banner in the places the sequencer screen's
// ways to the other screens take.
constexpr Rect kShare = kCornerLeft;
constexpr Rect kExport = kCornerRight;
// What share and export say after a tap stands within this width, clear of the buttons'
// edges.
constexpr double kSaidW = kShare.w - 16;
static_assert(kExport.w == kShare.w, "share and export say their texts in buttons of one width");

// UNDO, for a few seconds after the rhythm was replaced whole: under the grid over the
// hint line and the step numbers (no control stands there), and on the saves screen at
// the top right (from that screen's left edge).
constexpr double kUndoW = 260, kUndoH = kMinTouch;
constexpr Rect kUndoOnSequencer{640 - kUndoW / 2, kRowY[2] + kCellH / 2, kUndoW, kUndoH};
constexpr Rect kUndoOnSaves{1004, 16, kUndoW, kUndoH};
static_assert(kUndoOnSequencer.bottom() <= kBanner.y, "UNDO stays above the banner's place");

}  // namespace layout

// The slot's card and what is drawn on it, relative to the slot's position (the card's
// centre). The layout places the cards; the art paints them to these sizes.
namespace slot_card {
constexpr double kW = layout::kSlotW, kH = layout::kSlotH;
// The saved steps in small along the card's top: a dot per step, a row per track.
constexpr double kDotW = 14, kDotH = 8;
constexpr double kDotPitchX = 18, kDotPitchY = 11;
constexpr double kDotsX = -kDotPitchX * 4.5, kDotsY = -51;  // the centre of step 1 of track 1
// A pill behind the countdown's two digits, its top at the text's top.
constexpr double kCountW = 40, kCountH = 28, kCountDrop = 0;
// The bar of held frames along the card's bottom: one tick a frame up to the prompt.
constexpr int kTicks = 59;
constexpr double kBarW = 206, kBarH = 5;
constexpr double kBarX = -kBarW / 2, kBarY = kH / 2 - 10;  // its top-left corner
constexpr double kTickPitch = kBarW / kTicks;
// The name's lines, from the card's left edge kTextInset in and kNameY below its centre,
// kNameLine apart; the countdown's pill at the right end of the second line, as far in
// from the right edge, clear of the first line and of the bar under it. The first line is
// shortened with an ellipsis to the card's width, the second to what leaves the pill
// clear: however long a name, it never reaches the countdown, at any size the texts are
// drawn.
constexpr double kTextInset = 8, kNameGap = 6;
constexpr double kNameY = -10, kNameLine = 1.17 * font_em(Font::f0);  // clear of a note over the strip
constexpr int kNameLines = 2;
constexpr double kCountX = kW / 2 - kTextInset - kCountW / 2, kCountY = 24;  // the pill's top centre
constexpr double kNameX = -kW / 2 + kTextInset;                                // the lines' left end
constexpr double kNameWidth = kW - 2 * kTextInset;                            // the first line
constexpr double kNameWidth2 = kCountX - kCountW / 2 - kNameGap - kNameX;     // the second
static_assert(kCountY >= kNameY + kNameLine && kCountY + kCountH <= kBarY, "the countdown between the name and the bar");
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
// A note of two lines has its second line's top at kNoteY: the name stands under it.
static_assert(kNoteY + 1.17 * font_em(Font::small) <= kNameY, "a note's last line above the name");
}  // namespace slot_card

namespace layout {
// Slot N's card centre in the world (first row 1..5, second 6..10).
constexpr double slot_x(int n) { return kSavesScreenX + kSlotX[(n - 1) % 5]; }
constexpr double slot_y(int n) { return kSlotY[(n - 1) / 5]; }
}  // namespace layout

// Where slot N draws its texts, world coordinates, from its card's place.
struct SlotTexts {
    double name_x, name_y;
    double count_x, count_y;
};
constexpr SlotTexts slot_texts(int n) {
    using namespace slot_card;
    const double x = layout::slot_x(n), y = layout::slot_y(n);
    return SlotTexts{x + kNameX, y + kNameY, x + kCountX, y + kCountY};
}

}  // namespace sb
