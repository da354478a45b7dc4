// art.cpp: the sequencer screen's pictures: its backdrop (the bar's groups and pads, the
// lanes and the step numbers), the cells in their tracks' colours, the pads' flashes,
// the playhead, the loop end, the hold-to-reset ring and the hint line's texts.
#include "sequencer/art.hpp"

#include <cmath>
#include <string>

#include "paint/looks.hpp"
#include "paint/theme.hpp"
#include "sequencer/places.hpp"

namespace sb::art {
namespace {

using namespace theme;
using namespace layout;

// The play/pause control's sign, centred on (cx, cy): two bars (pause) or a triangle (play).
void transport_sign(Raster& r, double cx, double cy, bool pause, Colour ink) {
    const double h = kTransportSignH;
    if (pause) {
        r.rrect(cx - 9, cy - h / 2, 6, h, 2, ink);
        r.rrect(cx + 3, cy - h / 2, 6, h, 2, ink);
    } else {
        r.polygon({{cx - 7, cy - h / 2}, {cx - 7, cy + h / 2}, {cx + 11, cy}}, ink);
    }
}

// A control pad at rest: a frame with its symbol, so the invisible control is found.
void rest_pad(Raster& r, double cx, double cy, char sym) {
    const Rect p = centred(cx, cy, kPadSize, kPadSize);
    r.rrect_gradient(p.x, p.y, p.w, p.h, kRadius, hex(0x222939), hex(0x1A2030));
    r.rrect_stroke(p.x, p.y, p.w, p.h, kRadius, kStroke, hex(0x3A4460));
    symbol(r, cx, cy, sym, kInk);
}

// Over a pad whose value is at its bound: the tap would change nothing.
void pad_off(Raster& r) {
    const double n = r.w_units();
    r.rrect(0, 0, n, n, kRadius, hex(0x0C0F17, 0.72f));
    r.rrect_stroke(0, 0, n, n, kRadius, kStroke, hex(0x2A3040));
}

// A group of two pads around a readout well; the units under the readout say what it is.
void group(Raster& r, const PadGroup& g) {
    r.rrect_gradient(g.x0, kGroupTop, g.x1 - g.x0, kGroupHeight, kRadius, hex(0x1A2030), hex(0x151A27));
    r.rrect_stroke(g.x0, kGroupTop, g.x1 - g.x0, kGroupHeight, kRadius, kStroke, kPanelEdge);
    // Wide enough for a four-digit readout with its sign, such as -1040.
    const Rect well{g.mid() + kReadoutWell.x, kReadoutWell.y, kReadoutWell.w, kReadoutWell.h};
    r.rrect(well.x, well.y, well.w, well.h, kRadius, kInset);
    r.rrect_stroke(well.x, well.y, well.w, well.h, kRadius, kStroke, hex(0x262E40));
    rest_pad(r, g.left_x, kPadY, g.left_symbol);
    rest_pad(r, g.right_x, kPadY, g.right_symbol);
}

void seq_bg(Raster& r, Captions& caps) {
    screen_backdrop(r);

    // Play/pause place: still reads as a button while its image is hidden, and shows
    // what a tap does then: play.
    const Rect& pp = kPlayPause;
    r.rrect(pp.x, pp.y, pp.w, pp.h, kRadius, hex(0x1A1F33));
    r.rrect_stroke(pp.x, pp.y, pp.w, pp.h, kRadius, kStroke, with_alpha(kAccent, 0.85f));
    transport_sign(r, pp.cx(), kTransportSignY, false, kAccentLight);
    caps.push_back(caption("stepbeat", Font::f0, kMinText, pp.cx(), kBrandY, kInk));

    // Hold-to-reset: a light pad, since its countdown is drawn in black.
    const Rect& hr = kHoldToReset;
    r.glow(hr.x, hr.y, hr.w, hr.h, kRadius, 10, with_alpha(kWarning, 0.18f));
    r.rrect_gradient(hr.x, hr.y, hr.w, hr.h, kRadius, hex(0xECEFF5), hex(0xC4CBD9));
    r.rrect_stroke(hr.x, hr.y, hr.w, hr.h, kRadius, kStroke, hex(0xFFFFFF, 0.6f));
    // Its name on an amber strip along the bottom, big enough to read on a small phone.
    r.rrect(hr.x + 8, hr.bottom() - 54, hr.w - 16, 48, 8, with_alpha(kWarning, 0.9f));
    caps.push_back(caption("HOLD TO", Font::f0, kMinText, hr.cx(), hr.bottom() - 55, hex(0x1A1400)));
    caps.push_back(caption("RESET", Font::f0, kMinText, hr.cx(), hr.bottom() - 32, hex(0x1A1400)));

    for (const PadGroup* g : {&kLength, &kNudge, &kTempo}) group(r, *g);

    // One lane per track behind its row of cells, in the track's colour.
    const double w = r.w_units();
    for (int t = 0; t < 3; ++t) {
        const double cy = kRowY[t];
        const double top = cy - kLaneHeight / 2 + 2, h = kLaneHeight - 4;
        r.rrect_gradient(2, top, w - 4, h, kRadius, with_alpha(kTrack[t], 0.16f), with_alpha(kTrack[t], 0.07f));
        r.rrect_stroke(2, top, w - 4, h, kRadius, kStroke, with_alpha(kTrack[t], 0.45f));
        // Every second step a little brighter, to keep the count at a glance.
        for (int i = 0; i < 10; i += 2)
            r.rrect(8 + 128.0 * i, top + 2, 112, h - 4, kRadius, with_alpha(kTrack[t], 0.05f));
    }
    // Step numbers along the floor of the grid.
    for (int i = 0; i < 10; ++i)
        caps.push_back(caption(std::to_string(i + 1), Font::f15, kMinText, 64 + 128.0 * i, kStepNumberY, kInkDim));
}

// A step cell in its track's colour: dark with a coloured rim while off, lit while on.
void track_cell(Raster& r, int track, bool on) {
    const double n = r.w_units(), h = r.h_units();
    const Colour c = kTrack[track - 1];
    if (on) {
        r.rrect_gradient(0, 0, n, h, kRadius, mix(c, hex(0xFFFFFF), 0.45), c);
        r.rrect_stroke(0, 0, n, h, kRadius, kStroke, mix(c, hex(0xFFFFFF), 0.6));
        r.rrect(10, 6, n - 20, 10, 5, hex(0xFFFFFF, 0.35f));
    } else {
        r.rrect_gradient(0, 0, n, h, kRadius, hex(0x232A3B), hex(0x1A1F2C));
        r.rrect_stroke(0, 0, n, h, kRadius, kStroke, with_alpha(c, 0.4f));
    }
}

// The light tag a black track label sits on.
void label_tag(Raster& r) { r.rrect(0, 0, r.w_units(), r.h_units(), kRadius, hex(0xF1F3F8, 0.92f)); }

// The line under the grid that says what a tap on a pad does now.
void hint(Raster& r, Captions& caps, const char* text) {
    caps.push_back(caption(text, Font::f1, kMinText, r.w_units() / 2, 1, kInkDim));
}

// The playhead: a bright line with a soft halo and a head at each end, to be seen at a
// glance on a small screen as well.
void playhead(Raster& r) {
    const double w = r.w_units(), h = r.h_units(), mid = w / 2;
    r.glow(mid - 2, 0, 4, h, 2, 9, hex(0xFFFFFF, 0.35f));
    r.rrect(mid - 2, 0, 4, h, 2, hex(0xFFFFFF));
    r.polygon({{mid - 9, 0}, {mid + 9, 0}, {mid, 12}}, hex(0xFFFFFF));
    r.polygon({{mid - 9, h}, {mid + 9, h}, {mid, h - 12}}, hex(0xFFFFFF));
}

// A lit cell at the moment it sounds: a white bloom over it, fading in a few frames.
void cell_hit(Raster& r, int track) {
    const double w = r.w_units(), h = r.h_units(), m = 10;
    r.glow(m, m, w - 2 * m, h - 2 * m, kRadius, m, with_alpha(mix(kTrack[track - 1], hex(0xFFFFFF), 0.6), 0.9f));
    r.rrect_gradient(m, m, w - 2 * m, h - 2 * m, kRadius, hex(0xFFFFFF, 0.85f),
                     with_alpha(mix(kTrack[track - 1], hex(0xFFFFFF), 0.5), 0.6f));
}

// At the screen's edge in a row, for a lit cell nudged wholly off the screen.
void edge_marker(Raster& r, int track, bool left) {
    const double w = r.w_units(), h = r.h_units();
    const Colour c = kTrack[track - 1];
    r.rrect(0, 0, w, h, 8, hex(0x0C0F17, 0.85f));
    r.rrect_stroke(0, 0, w, h, 8, kStroke, c);
    const double tip = left ? 6 : w - 6, back = left ? w - 8 : 8;
    r.polygon({{tip, h / 2}, {back, h / 2 - 14}, {back, h / 2 + 14}}, c);
}

// The hold-to-reset ring: `filled` of its segments lit.
void reset_ring(Raster& r, int filled, int segments) {
    const double c = r.w_units() / 2, outer = c - 1, inner = c - 7;
    for (int i = 0; i < segments; ++i) {
        const double a0 = 2 * 3.14159265358979 * (i + 0.08) / segments - 3.14159265358979 / 2;
        const double a1 = 2 * 3.14159265358979 * (i + 0.92) / segments - 3.14159265358979 / 2;
        const Colour col = i < filled ? hex(0xE0561B) : hex(0x8A93A8, 0.35f);
        r.polygon({{c + inner * std::cos(a0), c + inner * std::sin(a0)}, {c + outer * std::cos(a0), c + outer * std::sin(a0)},
                   {c + outer * std::cos(a1), c + outer * std::sin(a1)}, {c + inner * std::cos(a1), c + inner * std::sin(a1)}},
                  col);
    }
}

void loop_end(Raster& r) {
    const double h = r.h_units();
    r.glow(5.5, 0, 3, h, 1.5, 4, with_alpha(kWarning, 0.4f));
    r.rrect(5.5, 0, 3, h, 1.5, kWarning);
    // A pennant at the top, pointing back into the loop.
    r.polygon({{7, 0}, {7, 16}, {0, 8}}, kWarning);
    r.polygon({{7, h}, {7, h - 16}, {0, h - 8}}, kWarning);
}

// Shown while the rhythm plays: a tap pauses it.
void play_button(Raster& r) {
    const double w = r.w_units(), h = r.h_units();
    r.rrect_gradient(0, 0, w, h, kRadius, hex(0x8F82FF), hex(0x5A49E0));
    r.rrect_stroke(0, 0, w, h, kRadius, kStroke, hex(0xB3A9FF));
    r.rrect(10, 5, w - 20, 8, 4, hex(0xFFFFFF, 0.22f));
    transport_sign(r, w / 2, kTransportSignY - kPlayPause.y, true, hex(0xFFFFFF));
}

void flash(Raster& r, char sym) {
    const double n = r.w_units();
    r.rrect_gradient(0, 0, n, n, kRadius, hex(0xFFFFFF), kAccentLight);
    r.rrect_stroke(0, 0, n, n, kRadius, kStroke, hex(0xFFFFFF));
    symbol(r, n / 2, n / 2, sym, hex(0x1B1640));
}

void nudge(Raster& r, char sym) {
    const double n = r.w_units();
    r.rrect_gradient(0, 0, n, n, kRadius, hex(0x9A8FFF), kAccent);
    r.rrect_stroke(0, 0, n, n, kRadius, kStroke, hex(0xD6D1FF));
    symbol(r, n / 2, n / 2, sym, hex(0xFFFFFF));
}

void add_cell_images(ImageDefs& d) {
    // Touch areas only: a step cell draws them in its track's colour (below).
    d.push_back({"sprt0", centred_info(kCellW, kCellH), nullptr});
    d.push_back({"sprt1", centred_info(kCellW, kCellH), nullptr});
    for (int t = 1; t <= 3; ++t) {
        d.push_back({"sprt0_t" + std::to_string(t), centred_info(kCellW, kCellH),
                     no_captions([t](Raster& r) { track_cell(r, t, false); })});
        d.push_back({"sprt1_t" + std::to_string(t), centred_info(kCellW, kCellH),
                     no_captions([t](Raster& r) { track_cell(r, t, true); })});
    }
    d.push_back({"label_tag", centred_info(kLabelTagW, kLabelTagH), no_captions(label_tag)});
    for (int t = 1; t <= 3; ++t) {
        d.push_back({"cell_hit_t" + std::to_string(t), centred_info(kCellW, kCellH),
                     no_captions([t](Raster& r) { cell_hit(r, t); })});
        for (int left = 0; left <= 1; ++left)
            d.push_back({"edge_marker_t" + std::to_string(t) + (left ? "_left" : "_right"),
                         centred_info(kEdgeMarkerW, kEdgeMarkerH),
                         no_captions([t, left](Raster& r) { edge_marker(r, t, left == 1); })});
    }
}

void add_bar_images(ImageDefs& d) {
    d.push_back({"btn_play", centred_info(kPlayPause.w, kPlayPause.h), no_captions(play_button)});
    // A touch area only: the pad is part of the background.
    d.push_back({"pad_reset", centred_info(kHoldToReset.w, kHoldToReset.h), nullptr});
    d.push_back({"pad_off", centred_info(kPadSize, kPadSize), no_captions(pad_off)});
    for (const char sym : {'-', '+'})
        d.push_back({sym == '-' ? "flash_minus" : "flash_plus", centred_info(kPadSize, kPadSize),
                     no_captions([sym](Raster& r) { flash(r, sym); })});
    for (const char sym : {'<', '>'})
        d.push_back({sym == '<' ? "nudge_left" : "nudge_right", centred_info(kPadSize, kPadSize),
                     no_captions([sym](Raster& r) { nudge(r, sym); })});
    for (int k = 0; k <= kResetRingSegments; ++k)
        d.push_back({"reset_ring_" + std::to_string(k), centred_info(2 * kResetRingR, 2 * kResetRingR),
                     no_captions([k](Raster& r) { reset_ring(r, k, kResetRingSegments); })});
}

}  // namespace

void add_sequencer_images(ImageDefs& d) {
    d.push_back({"seq_bg", top_left(kScreenW, kScreenH), seq_bg});
    add_cell_images(d);
    const ImageInfo hint_info = top_centre(kHint.w, kHint.h);
    const auto hint_of = [](const char* text) { return [text](Raster& r, Captions& c) { hint(r, c, text); }; };
    d.push_back({"hint_toggle", hint_info, hint_of("tap a pad to switch its step on or off")});
    d.push_back({"hint_nudge_left", hint_info, hint_of("tap a pad to move it one eighth of a step earlier")});
    d.push_back({"hint_nudge_right", hint_info, hint_of("tap a pad to move it one eighth of a step later")});
    const double grid_h = kGridBottom - kGridTop;
    d.push_back({"playhead", ImageInfo{24, grid_h, 12, 0, {}, 1}, no_captions(playhead)});
    d.push_back({"loop_end", ImageInfo{14, grid_h, 7, 0, {}, 1}, no_captions(loop_end)});
    add_bar_images(d);
}

}  // namespace sb::art
