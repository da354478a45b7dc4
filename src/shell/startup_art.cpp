// startup_art.cpp: the start-up screen's pictures: its smooth backdrop, painted at a
// fraction of the display's density, and its sharp name and emblem.
#include "shell/art.hpp"

#include "paint/looks.hpp"
#include "shell/places.hpp"

namespace sb::art {
namespace {

using namespace theme;

// The start-up screen's backdrop: only smooth shades, so it is painted at a fraction
// of the display's density and scaled up (see the table).
void splash(Raster& r) {
    // The glow fades out well inside the edges, which keep the backdrop's shade.
    screen_backdrop(r);
    r.glow(440, 300, 400, 10, 5, 260, with_alpha(kAccent, 0.22f));
}

// The sharp parts of the start-up screen, each in its own frame: the name with the line
// under it, and a small step grid as the emblem, a rhythm already running.
void splash_title(Raster& r, Captions& caps) {
    caps.push_back(caption("stepbeat", Font::f0, 112, r.w_units() / 2, 10, kInk));
    caps.push_back(caption("three tracks \xC2\xB7 ten steps \xC2\xB7 fifty sounds", Font::f1, 30, r.w_units() / 2, 160,
                           kAccentLight));
}

void splash_grid(Raster& r) {
    const int lit[3][10] = {{1, 0, 0, 0, 1, 0, 0, 0, 1, 0}, {0, 0, 1, 0, 0, 0, 1, 0, 0, 1}, {1, 1, 0, 1, 0, 1, 1, 0, 1, 0}};
    const double cell = 44, gap = 12, gx = (r.w_units() - (10 * cell + 9 * gap)) / 2, gy = 36;
    for (int t = 0; t < 3; ++t) {
        for (int i = 0; i < 10; ++i) {
            const double x = gx + i * (cell + gap), y = gy + t * (cell + gap);
            if (lit[t][i]) {
                r.glow(x, y, cell, cell, 8, 14, with_alpha(kTrack[t], 0.45f));
                r.rrect_gradient(x, y, cell, cell, 8, mix(kTrack[t], hex(0xFFFFFF), 0.35), kTrack[t]);
            } else {
                r.rrect(x, y, cell, cell, 8, hex(0x1C2233));
                r.rrect_stroke(x, y, cell, cell, 8, kStroke, with_alpha(kTrack[t], 0.35f));
            }
        }
    }
    const double px = gx + 4 * (cell + gap) + cell / 2;
    r.glow(px - 2, gy - 18, 4, 3 * cell + 2 * gap + 36, 2, 14, with_alpha(hex(0xFFFFFF), 0.5f));
    r.rrect(px - 2, gy - 18, 4, 3 * cell + 2 * gap + 36, 2, hex(0xFFFFFF));
}

}  // namespace

void add_startup_images(ImageDefs& d) {
    using namespace layout;
    // A quarter of the density is plenty for shades that have no edge.
    d.push_back({"splash", ImageInfo{kScreenW, kScreenH, 0, 0, {}, 0.25}, no_captions(splash)});
    d.push_back({"splash_title", top_left(kSplashTitle.w, kSplashTitle.h), splash_title});
    d.push_back({"splash_grid", top_left(kSplashGrid.w, kSplashGrid.h), no_captions(splash_grid)});
}

}  // namespace sb::art
