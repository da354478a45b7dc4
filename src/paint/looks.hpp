// looks.hpp: what the pictures of several screens share: a screen's bare backdrop, the
// signs on the pads (-, +, arrows), and the look of a button that leads to another
// screen and of one that leads back.
#pragma once

#include "paint/image_def.hpp"

namespace sb::art {

// The screen's own flat shade over the whole picture.
void screen_backdrop(Raster& r);

void minus_sign(Raster& r, double cx, double cy, double half, double width, Colour c);
void plus_sign(Raster& r, double cx, double cy, double half, double width, Colour c);
void arrow(Raster& r, double cx, double cy, double half, bool left, Colour c);
// '-', '+', '<' or '>' at a pad's size, centred on (cx, cy).
void symbol(Raster& r, double cx, double cy, char sym, Colour ink);

// A button that leads to another screen: accent-framed (lit: filled with the accent), its
// title on it (none: the button draws its own words).
void nav_button(Raster& r, Captions& caps, const char* title, bool lit);
// A back button: an arrow (its centre arrow_x from the left edge), then "Back" (without it,
// the button draws its words itself, placed beside the arrow by its screen).
void back_button(Raster& r, Captions& caps, bool with_text, double arrow_x = 34);

}  // namespace sb::art
