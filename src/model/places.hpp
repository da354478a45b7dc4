// places.hpp: what every screen shares of the one table of named places: the
// rectangle, the least sizes of a control and of a text, and the bottom of every
// screen (the banner's place and the two places either side of it). Each screen's own
// places are in its folder's places.hpp (sequencer/, sounds/, saves/, presets/, and
// shell/ for the start-up screen), in world coordinates, 1280 x 720 per screen, a
// screen's from its own left edge: a size or a position is stated once, in one of
// them, and a place derived from another is written from its name.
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
// The same rectangle moved right by dx.
constexpr Rect shifted(const Rect& r, double dx) { return Rect{r.x + dx, r.y, r.w, r.h}; }

// The least a control's touch area measures on its smaller side, and the least em
// size of a text a user reads.
// Every control is at least kMinTouch on its smaller side and every text at least
// kMinText tall: on a 6.4-inch 2400 x 1080 phone held sideways the 720-unit world is
// 360 CSS px, one unit 0.0925 mm, so these are 7 mm and 12 CSS px.
constexpr double kMinTouch = 76, kMinText = 24;

// The bottom of every screen: the banner's place in the middle stays free of controls
// (a phone banner of 320 x 50 density-independent pixels takes about this much).
constexpr Rect kBanner{340, 630, 600, 90};
static_assert(ad_look::kBannerW <= kBanner.w && ad_look::kBannerH <= kBanner.h, "the stand-in's banner fits its place");
// Either side of the banner: the sequencer screen's ways to the other two screens, and
// what each other screen puts in the same places.
constexpr Rect kCornerLeft{24, 604, 308, 80};
constexpr Rect kCornerRight{948, 604, 308, 80};

// The app's icon, in units of its own picture (painted at 1 pixel a unit).
constexpr double kIconSize = 256;

}  // namespace layout

}  // namespace sb
