// art.cpp: the app's image table, gathered once in a fixed order: the start-up screen's
// pictures, every screen's and what stands on it (from the list of worlds), then the
// pictures every screen shares: the prompt, the fade, the advertising and the icon.
#include "shell/art.hpp"

#include "platform/prompt.hpp"
#include "platform/text_metrics.hpp"
#include "shell/layout.hpp"

namespace sb::art {
namespace {

using namespace theme;
using namespace layout;

// The in-window name prompt's card: the field and the two buttons, at the places the
// prompt hit-tests, and what the keys do. The card's picture reaches a little past
// its place all round, for its halo (see the table).
constexpr double kCardHalo = 16;

void prompt_card(Raster& r, Captions& caps) {
    using namespace prompt_panel;
    const Colour edge = hex(0x3A4460);
    const double o = kCardHalo;
    r.glow(o, o, kW, kH, kRadius, kCardHalo, with_alpha(kAccent, 0.35f), true);
    r.rrect_gradient(o, o, kW, kH, kRadius, hex(0x1F2539), hex(0x151A27));
    r.rrect_stroke(o, o, kW, kH, kRadius, kStroke, kAccent);
    // The field has the focus as long as the card shows.
    const double fx = o + kFieldX - kX, fy = o + kFieldY - kY;
    r.glow(fx, fy, kFieldW, kFieldH, kRadius, 5, with_alpha(kAccent, 0.3f));
    r.rrect(fx, fy, kFieldW, kFieldH, kRadius, kInset);
    r.rrect_stroke(fx, fy, kFieldW, kFieldH, kRadius, kStroke, with_alpha(kAccentLight, 0.8f));
    caps.push_back(caption("Enter saves  \xC2\xB7  Esc cancels", Font::f1, kMinText, o + kW / 2, fy + kFieldH + 6, kInkDim));
    r.rrect(o + kCancelX - kX, o + kButtonY - kY, kButtonW, kButtonH, kRadius, hex(0x262D40));
    r.rrect_stroke(o + kCancelX - kX, o + kButtonY - kY, kButtonW, kButtonH, kRadius, kStroke, edge);
    r.rrect_gradient(o + kOkX - kX, o + kButtonY - kY, kButtonW, kButtonH, kRadius, hex(0x8F82FF), hex(0x5A49E0));
    r.rrect_stroke(o + kOkX - kX, o + kButtonY - kY, kButtonW, kButtonH, kRadius, kStroke, hex(0xB3A9FF));
}

// What an empty field shows under the caret.
void prompt_empty(Raster&, Captions& caps) {
    caps.push_back(caption("type a name", Font::f1, font_em(Font::f1), 26, 16, hex(0x5C6580), Align::left));
}

// The app's icon: three lanes of steps with the playhead through them, on the app's
// dark ground with the accent's glow.
void app_icon(Raster& r) {
    const double n = r.w_units(), pad = n * 0.06, cell = n * 0.17, gap = n * 0.045;
    r.rrect_gradient(pad, pad, n - 2 * pad, n - 2 * pad, n * 0.2, hex(0x1B2136), hex(0x0C0F17));
    r.glow(n * 0.3, n * 0.3, n * 0.4, n * 0.4, n * 0.2, n * 0.2, with_alpha(kAccent, 0.35f));
    const int lit[3][4] = {{1, 0, 1, 0}, {0, 1, 0, 1}, {1, 1, 0, 1}};
    const double x0 = (n - (4 * cell + 3 * gap)) / 2, y0 = (n - (3 * cell + 2 * gap)) / 2;
    for (int t = 0; t < 3; ++t)
        for (int i = 0; i < 4; ++i) {
            const double x = x0 + i * (cell + gap), y = y0 + t * (cell + gap);
            if (lit[t][i]) r.rrect_gradient(x, y, cell, cell, cell * 0.22, mix(kTrack[t], hex(0xFFFFFF), 0.35), kTrack[t]);
            else r.rrect_stroke(x, y, cell, cell, cell * 0.22, n * 0.012, with_alpha(kTrack[t], 0.6f));
        }
    const double px = x0 + 2 * (cell + gap) - gap / 2;
    r.rrect(px - n * 0.012, y0 - n * 0.05, n * 0.024, 3 * cell + 2 * gap + n * 0.1, n * 0.012, hex(0xFFFFFF));
}

void add_shared_images(ImageDefs& d) {
    d.push_back({"prompt_dim", ImageInfo{kScreenW, kScreenH, 0, 0, hex(0x000000, 0.6f), 1}, nullptr});
    d.push_back({"fade", ImageInfo{kScreenW, kScreenH, 0, 0, kBg, 1}, nullptr});
    d.push_back({"prompt_panel",
                 ImageInfo{prompt_panel::kW + 2 * kCardHalo, prompt_panel::kH + 2 * kCardHalo, kCardHalo, kCardHalo, {}, 1},
                 prompt_card});
    d.push_back({"prompt_empty", top_left(prompt_panel::kFieldW, prompt_panel::kFieldH), prompt_empty});
    // Not drawn by the app: the desktop's icon, written at build time (tools/icon).
    d.push_back({"app_icon", top_left(kIconSize, kIconSize), no_captions(app_icon)});
    add_ad_images(d);
}

ImageDefs make_images() {
    ImageDefs d;
    add_startup_images(d);
    add_screen_images(d);
    add_shared_images(d);
    return d;
}

}  // namespace

const ImageDefs& image_defs() {
    static const ImageDefs defs = make_images();
    return defs;
}

}  // namespace sb::art
