// The advertising's and the cross-promotion's pictures: the two promotion buttons of the
// saves screen, and the banner and full-screen card that the desktop's stand-in for an
// ad network shows. All of them show the makers' two other apps, a metronome and a tuner.
#include <cmath>
#include <numbers>

#include "platform/ads.hpp"
#include "shell/art.hpp"
#include "shell/layout.hpp"

namespace sb::art {
namespace {

using namespace theme;
// The advertising's captions stand left-aligned unless said otherwise.
Caption ad_caption(std::string text, Font font, double size, double x, double y, Colour c, Align align = Align::left) {
    return art::caption(std::move(text), font, size, x, y, c, align);
}

struct PromotedApp {
    const char* name;
    const char* tagline;
    Colour colour;
    void (*icon)(Raster& r, double x, double y, double size, Colour c);
};

// A metronome: its wedge-shaped case, the pendulum swung to one side with its weight.
void metronome_icon(Raster& r, double x, double y, double s, Colour c) {
    r.rrect_gradient(x, y, s, s, s * 0.22, mix(c, hex(0xFFFFFF), 0.25), mix(c, hex(0x000000), 0.25));
    const Colour ink = hex(0x2A1A05);
    r.polygon({{x + 0.38 * s, y + 0.16 * s}, {x + 0.62 * s, y + 0.16 * s}, {x + 0.8 * s, y + 0.84 * s},
               {x + 0.2 * s, y + 0.84 * s}},
              ink);
    r.polygon({{x + 0.42 * s, y + 0.24 * s}, {x + 0.58 * s, y + 0.24 * s}, {x + 0.7 * s, y + 0.7 * s},
               {x + 0.3 * s, y + 0.7 * s}},
              mix(c, hex(0xFFFFFF), 0.55));
    r.line(x + 0.5 * s, y + 0.7 * s, x + 0.68 * s, y + 0.2 * s, 0.05 * s, ink);
    r.rrect(x + 0.56 * s, y + 0.38 * s, 0.12 * s, 0.08 * s, 0.02 * s, ink);
    r.circle(x + 0.5 * s, y + 0.7 * s, 0.045 * s, ink);
}

// A tuner: a dial of ticks with its needle a little sharp of the centre.
void tuner_icon(Raster& r, double x, double y, double s, Colour c) {
    r.rrect_gradient(x, y, s, s, s * 0.22, mix(c, hex(0xFFFFFF), 0.25), mix(c, hex(0x000000), 0.3));
    const Colour ink = hex(0x06222E);
    const double cx = x + 0.5 * s, cy = y + 0.74 * s;
    r.rrect(x + 0.12 * s, y + 0.14 * s, 0.76 * s, 0.7 * s, 0.1 * s, mix(c, hex(0xFFFFFF), 0.7));
    for (int i = -4; i <= 4; ++i) {
        const double a = i * std::numbers::pi / 12;  // 15 degrees apart
        const double r0 = (i == 0 ? 0.3 : 0.36) * s, r1 = 0.46 * s;
        r.line(cx + std::sin(a) * r0, cy - std::cos(a) * r0, cx + std::sin(a) * r1, cy - std::cos(a) * r1,
               (i == 0 ? 0.04 : 0.025) * s, ink);
    }
    const double n = 0.2;  // the needle's angle, radians
    r.line(cx, cy, cx + std::sin(n) * 0.42 * s, cy - std::cos(n) * 0.42 * s, 0.035 * s, kTrack[0]);
    r.circle(cx, cy, 0.06 * s, ink);
}

const PromotedApp kApps[2] = {
    {"stepclick", "a metronome that keeps time", kWarning, metronome_icon},
    {"steptune", "a tuner for every instrument", kTrack[1], tuner_icon},
};

// A "GET" pill in the app's colour, its caption centred on it.
void get_pill(Raster& r, Captions& caps, double x, double y, double w, double h, Colour c, double text) {
    r.rrect_gradient(x, y, w, h, h / 2, mix(c, hex(0xFFFFFF), 0.2), mix(c, hex(0x000000), 0.15));
    caps.push_back(ad_caption("GET", Font::f0, text, x + w / 2, y + (h - text * 1.17) / 2, hex(0x111522), Align::centre));
}

// A promotion button on the saves screen: the app's icon, name and line, and a GET pill.
void promo_button(Raster& r, Captions& caps, const PromotedApp& app) {
    const double w = r.w_units(), h = r.h_units();
    r.rrect_gradient(0, 0, w, h, kRadius, hex(0x1E2436), hex(0x161B29));
    r.rrect_stroke(0, 0, w, h, kRadius, kStroke, mix(app.colour, kPanelEdge, 0.35));
    const double icon = h - 40;
    app.icon(r, 20, 20, icon, app.colour);
    const double tx = 20 + icon + 22;
    caps.push_back(ad_caption(app.name, Font::f0, 32, tx, 16, kInk));
    caps.push_back(ad_caption(app.tagline, Font::f1, layout::kMinText, tx, 62, hex(0xC3C9D8)));
    caps.push_back(ad_caption("FREE", Font::f0, layout::kMinText, tx, 100, app.colour));
    get_pill(r, caps, w - 140, 20, 120, 44, app.colour, layout::kMinText);
}

// The stand-in's banner: a light strip, as ad banners are, for the metronome.
void banner(Raster& r, Captions& caps) {
    const double w = r.w_units(), h = r.h_units();
    const PromotedApp& app = kApps[0];
    r.rect_gradient(0, 0, w, h, hex(0xFAFBFD), hex(0xE6E9F0));
    r.rect_gradient(0, 0, w, 2, hex(0xC9CEDA), hex(0xC9CEDA));
    r.rrect(6, 6, 28, 18, 4, hex(0xF2B134));
    caps.push_back(ad_caption("Ad", Font::f0, 12, 20, 8, hex(0x1A1400), Align::centre));
    app.icon(r, 42, 10, h - 20, app.colour);
    caps.push_back(ad_caption(app.name, Font::f0, 24, 42 + h - 20 + 14, 12, hex(0x1A1F2C)));
    caps.push_back(ad_caption("the metronome from stepbeat's makers", Font::f1, 16, 42 + h - 20 + 14, 50, hex(0x4A5266)));
    using namespace ad_look;
    get_pill(r, caps, kBannerGetX, kBannerGetY, kBannerGetW, kBannerGetH, app.colour, 18);
}

// The stand-in's full-screen advertisement: both apps, and a close button that stands
// out from everything else on the card.
void card(Raster& r, Captions& caps) {
    using namespace ad_look;
    const double w = r.w_units(), h = r.h_units();
    r.rrect_gradient(0, 0, w, h, kRadius * 2, hex(0x1D2334), hex(0x121726));
    r.rrect_stroke(0, 0, w, h, kRadius * 2, kStroke, kAccent);
    r.rrect(24, 24, 40, 24, 5, hex(0xF2B134));
    caps.push_back(ad_caption("Ad", Font::f0, 15, 44, 27, hex(0x1A1400), Align::centre));
    caps.push_back(ad_caption("More from the makers of stepbeat", Font::f0, 32, w / 2, 58, kInk, Align::centre));
    caps.push_back(ad_caption("two small tools for musicians, free on the store", Font::f1, 20, w / 2, 106, kAccentLight,
                           Align::centre));
    // Card-local: the places are the screen's, the card's origin at (kCardX, kCardY).
    const double tile_y = kTileY - kCardY;
    for (int i = 0; i < 2; ++i) {
        const PromotedApp& app = kApps[i];
        const double tx = kTileX[i] - kCardX;
        r.rrect_gradient(tx, tile_y, kTileW, kTileH, kRadius, hex(0x262E43), hex(0x1C2233));
        r.rrect_stroke(tx, tile_y, kTileW, kTileH, kRadius, kStroke, mix(app.colour, kPanelEdge, 0.3));
        const double icon = 150;
        app.icon(r, tx + (kTileW - icon) / 2, tile_y + 24, icon, app.colour);
        caps.push_back(ad_caption(app.name, Font::f0, 32, tx + kTileW / 2, tile_y + 190, kInk, Align::centre));
        caps.push_back(ad_caption(app.tagline, Font::f1, 19, tx + kTileW / 2, tile_y + 236, hex(0xC3C9D8), Align::centre));
        get_pill(r, caps, kGetX[i] - kCardX, kGetY - kCardY, kGetW, kGetH, app.colour, 20);
    }
    caps.push_back(ad_caption("tap \xC3\x97 or press Esc to close", Font::f1, 18, w / 2, h - 56, kInkDim, Align::centre));
    // The close button: a white disc with a dark cross, ringed so it reads on any panel.
    const double cx = kCloseX - kCardX + kCloseSize / 2, cy = kCloseY - kCardY + kCloseSize / 2;
    const double rad = kCloseSize / 2 - 4, arm = rad * 0.42;
    r.circle(cx, cy, rad + 3, kAccent);
    r.circle(cx, cy, rad, hex(0xFFFFFF));
    r.line(cx - arm, cy - arm, cx + arm, cy + arm, 6, hex(0x141826));
    r.line(cx - arm, cy + arm, cx + arm, cy - arm, 6, hex(0x141826));
}

}  // namespace

void add_ad_images(ImageDefs& defs) {
    using layout::kPromo;
    for (int i = 0; i < 2; ++i)
        defs.push_back({"promo_" + std::to_string(i + 1), centred_info(kPromo[i].w, kPromo[i].h),
                        [i](Raster& r, Captions& c) { promo_button(r, c, kApps[i]); }});
    defs.push_back({"ad_banner", top_left(ad_look::kBannerW, ad_look::kBannerH), banner});
    // The card covers the app whole, as a full-screen advertisement does.
    defs.push_back({"ad_card_bg", ImageInfo{kScreenW, kScreenH, 0, 0, hex(0x07090F), 1}, nullptr});
    defs.push_back({"ad_card", top_left(ad_look::kCardW, ad_look::kCardH), card});
}

}  // namespace sb::art
