/*
 * Draws the shared signs and button faces from Raster's basic shapes and the theme's colours.
 * Shapes go straight into the raster, in painting order, while words are only appended to the
 * captions. The buttons take their size from the raster itself, so one function serves any width
 * and height.
 */
#include "paint/looks.hpp"

#include "paint/theme.hpp"

namespace sb::art {

using namespace theme;

void screen_backdrop(Raster& r) { r.rrect(0, 0, r.w_units(), r.h_units(), 0, kBg); }

void minus_sign(Raster& r, double cx, double cy, double half, double width, Colour c) {
    r.line(cx - half, cy, cx + half, cy, width, c);
}

void plus_sign(Raster& r, double cx, double cy, double half, double width, Colour c) {
    r.line(cx - half, cy, cx + half, cy, width, c);
    // The strokes cross at the centre, where a translucent colour would be blended twice and show
    // darker or denser.
    r.line(cx, cy - half, cx, cy + half, width, c);
}

void arrow(Raster& r, double cx, double cy, double half, bool left, Colour c) {
    const double d = left ? -1 : 1;
    // The tip lies half from cx and the back edge 0.7 of half behind it: with half 16 pointing
    // left, the tip is at cx - 16 and the back corners at cx + 11.2.
    r.polygon({{cx + d * half, cy}, {cx - d * half * 0.7, cy - half}, {cx - d * half * 0.7, cy + half}}, c);
}

void symbol(Raster& r, double cx, double cy, char sym, Colour ink) {
    // Any other character draws nothing.
    if (sym == '-') minus_sign(r, cx, cy, 17, 6, ink);
    if (sym == '+') plus_sign(r, cx, cy, 17, 6, ink);
    if (sym == '<') arrow(r, cx, cy, 16, true, ink);
    if (sym == '>') arrow(r, cx, cy, 16, false, ink);
}

void nav_button(Raster& r, Captions& caps, const char* title, bool lit) {
    const double w = r.w_units(), h = r.h_units();
    if (lit) {
        r.rrect_gradient(0, 0, w, h, kRadius, hex(0x8F82FF), hex(0x5A49E0));
        r.rrect_stroke(0, 0, w, h, kRadius, kStroke, hex(0xB3A9FF));
    } else {
        r.rrect_gradient(0, 0, w, h, kRadius, hex(0x232A3F), hex(0x1A2030));
        r.rrect_stroke(0, 0, w, h, kRadius, kStroke, with_alpha(kAccent, 0.9f));
    }
    // The title alone, centred: a subtitle at a readable size does not fit beside it.
    if (title) caps.push_back(caption(title, Font::f0, 28, w / 2, h / 2 - 17, kInk));
}

void back_button(Raster& r, Captions& caps, bool with_text, double arrow_x) {
    const double w = r.w_units(), h = r.h_units();
    r.rrect_gradient(0, 0, w, h, kRadius, hex(0x232A3F), hex(0x1A2030));
    r.rrect_stroke(0, 0, w, h, kRadius, kStroke, with_alpha(kAccent, 0.9f));
    arrow(r, arrow_x, h / 2, 12, true, kInk);
    // The word sits 16 units right of centre to leave room for the arrow, which at the default
    // place spans 22 to 42.4 from the left edge.
    if (with_text) caps.push_back(caption("Back", Font::f0, 28, w / 2 + 16, h / 2 - 17, kInk));
}

}  // namespace sb::art
