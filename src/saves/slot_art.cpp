// The save slots' pictures: an empty card and a filled one, the dots of a saved step,
// the bar of held frames and the bubbles that say what letting go does.
#include <string>

#include "paint/theme.hpp"
#include "saves/art.hpp"
#include "saves/places.hpp"

namespace sb::art {
namespace {

using namespace theme;
using namespace slot_card;

// A load is the sound screen's blue, a save the app's accent.
constexpr Colour kLoad = kTrack[1];
constexpr Colour kSave = kAccent;

// Where the dot of step s (1..10) on track t (1..3) sits on a card picture.
double dot_x(int s) { return kW / 2 + kDotsX + kDotPitchX * (s - 1); }
double dot_y(int t) { return kH / 2 + kDotsY + kDotPitchY * (t - 1); }

// No rhythm yet: a sunken card with a broken outline, and a word saying so where a
// saved rhythm's steps would stand.
void empty_card(Raster& r, Captions& caps) {
    r.rrect(0, 0, kW, kH, kRadius, hex(0x10141F));
    r.rrect_stroke(0, 0, kW, kH, kRadius, kStroke, with_alpha(kPanelEdge, 0.55f));
    // Dashes over the straight parts of the outline.
    const Colour dash = hex(0x4A5572);
    for (double x = kRadius + 4; x + 10 <= kW - kRadius; x += 18) {
        r.rrect(x, 0, 10, kStroke, 1, dash);
        r.rrect(x, kH - kStroke, 10, kStroke, 1, dash);
    }
    for (double y = kRadius + 4; y + 10 <= kH - kRadius; y += 18) {
        r.rrect(0, y, kStroke, 10, 1, dash);
        r.rrect(kW - kStroke, y, kStroke, 10, 1, dash);
    }
    caps.push_back(Caption{"EMPTY", Font::f0, layout::kMinText, kW / 2, dot_y(2) - 15, Align::centre, kInkDim});
}

// A saved rhythm: a raised card in the accent, its thirty steps as dim dots that the
// slot lights where the saved rhythm has them on.
void full_card(Raster& r) {
    r.glow(0, 0, kW, kH, kRadius, 3, with_alpha(kAccent, 0.25f));
    r.rrect_gradient(0, 0, kW, kH, kRadius, hex(0x262C48), hex(0x1B2033));
    r.rrect_stroke(0, 0, kW, kH, kRadius, kStroke, with_alpha(kAccent, 0.9f));
    const double pad = 6;
    r.rrect(dot_x(1) - kDotW / 2 - pad, dot_y(1) - kDotH / 2 - pad, 9 * kDotPitchX + kDotW + 2 * pad,
            2 * kDotPitchY + kDotH + 2 * pad, 8, hex(0x121626, 0.9f));
    for (int t = 1; t <= 3; ++t)
        for (int s = 1; s <= 10; ++s)
            r.rrect(dot_x(s) - kDotW / 2, dot_y(t) - kDotH / 2, kDotW, kDotH, 3, with_alpha(kTrack[t - 1], 0.16f));
}

void dot(Raster& r, int track) {
    const Colour c = kTrack[track - 1];
    r.rrect_gradient(0, 0, kDotW, kDotH, 3, mix(c, hex(0xFFFFFF), 0.35), c);
}

// Over a dot the saved loop does not reach.
void dot_out(Raster& r) { r.rrect(0, 0, kDotW, kDotH, 3, hex(0x121626, 0.72f)); }

// Behind the countdown: a framed pill, so that the number reads as the slot's own
// counter, apart from the name beside it.
void count_pill(Raster& r) {
    r.rrect(0, 0, kCountW, kCountH, kCountH / 2, hex(0x080A12, 0.9f));
    r.rrect_stroke(0, 0, kCountW, kCountH, kCountH / 2, kStroke, with_alpha(kInkDim, 0.6f));
}

void bar(Raster& r) {
    r.rrect(0, 0, kBarW, kBarH, kBarH / 2, hex(0x0B0E16));
    // Where a release stops loading, and where the prompt comes.
    const double load_end = kTickPitch * 29;
    r.rrect(load_end - 0.5, -1, 1, kBarH + 2, 0.5, hex(0xFFFFFF, 0.7f));
}

// A bubble: its body, and a pointer towards the card under it (above) or over it.
void tip(Raster& r, Colour c, bool above) {
    const double body_top = above ? 0 : kTipPointer, body_h = kTipH - kTipPointer, cx = kTipW / 2;
    const Colour fill = mix(c, hex(0x000000), 0.35);
    r.rrect(0, body_top, kTipW, body_h, 10, fill);
    r.rrect_stroke(0, body_top, kTipW, body_h, 10, kStroke, mix(c, hex(0xFFFFFF), 0.25));
    if (above)
        r.polygon({{cx - 9, body_h - 1}, {cx + 9, body_h - 1}, {cx, kTipH}}, mix(c, hex(0xFFFFFF), 0.25));
    else
        r.polygon({{cx - 9, kTipPointer + 1}, {cx + 9, kTipPointer + 1}, {cx, 0}}, mix(c, hex(0xFFFFFF), 0.25));
}

// Over a card just loaded: its outline and face lit in the load's colour (drawn at a
// falling opacity).
void flash(Raster& r) {
    r.rrect(0, 0, kW, kH, kRadius, with_alpha(kLoad, 0.28f));
    r.rrect_stroke(0, 0, kW, kH, kRadius, 2 * kStroke, mix(kLoad, hex(0xFFFFFF), 0.4));
}

// The plate of a note over the card's top strip, in the colour of what it says.
void note(Raster& r, Colour c) {
    r.rrect(0, 0, kNoteW, kNoteH, 8, mix(c, hex(0x000000), 0.45));
    r.rrect_stroke(0, 0, kNoteW, kNoteH, 8, kStroke, mix(c, hex(0xFFFFFF), 0.2));
}

}  // namespace

void add_slot_images(ImageDefs& d) {
    d.push_back({"slot_empty", centred_info(kW, kH), [](Raster& r, Captions& c) { empty_card(r, c); }});
    d.push_back({"slot_full", centred_info(kW, kH), [](Raster& r, Captions&) { full_card(r); }});
    for (int t = 1; t <= 3; ++t)
        d.push_back({"slot_dot_" + std::to_string(t), centred_info(kDotW, kDotH), [t](Raster& r, Captions&) { dot(r, t); }});
    d.push_back({"slot_dot_out", centred_info(kDotW, kDotH), [](Raster& r, Captions&) { dot_out(r); }});
    d.push_back({"slot_count", ImageInfo{kCountW, kCountH, kCountW / 2, 0, {}, 1},
                 [](Raster& r, Captions&) { count_pill(r); }});
    d.push_back({"slot_flash", centred_info(kW, kH), [](Raster& r, Captions&) { flash(r); }});
    d.push_back({"slot_note_load", centred_info(kNoteW, kNoteH), [](Raster& r, Captions&) { note(r, kLoad); }});
    d.push_back({"slot_note_empty", centred_info(kNoteW, kNoteH), [](Raster& r, Captions&) { note(r, kInkDim); }});
    // A failure in the warning's red-orange, unlike anything a gesture shows.
    d.push_back({"slot_note_fail", centred_info(kNoteW, kNoteH), [](Raster& r, Captions&) { note(r, hex(0xFF5A36)); }});
    d.push_back({"slot_bar", ImageInfo{kBarW, kBarH, 0, 0, {}, 1}, [](Raster& r, Captions&) { bar(r); }});
    // Flat ticks a little wider than their pitch, so that a row of them shows no seam.
    d.push_back({"slot_tick_load", ImageInfo{kTickPitch + 0.6, kBarH, 0, 0, kLoad, 1}, nullptr});
    d.push_back({"slot_tick_save", ImageInfo{kTickPitch + 0.6, kBarH, 0, 0, kSave, 1}, nullptr});
    for (bool above : {true, false}) {
        const std::string side = above ? "_above" : "_below";
        const ImageInfo info{kTipW, kTipH, kTipW / 2, 0, {}, 1};
        d.push_back({"slot_tip_load" + side, info, [above](Raster& r, Captions&) { tip(r, kLoad, above); }});
        d.push_back({"slot_tip_save" + side, info, [above](Raster& r, Captions&) { tip(r, kSave, above); }});
    }
}

}  // namespace sb::art
