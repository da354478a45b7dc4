// art.cpp: the sound screen's pictures: its backdrop with the families' legend, the
// track selectors, the sound buttons in their families' colours, the track dots, and
// the ways to the screen and back (the own-sound controls' are in own_sound_art.cpp).
#include "sounds/art.hpp"

#include <string>

#include "paint/looks.hpp"
#include "paint/theme.hpp"
#include "platform/text_metrics.hpp"
#include "sounds/families.hpp"
#include "sounds/places.hpp"

namespace sb::art {
namespace {

using namespace theme;
using namespace layout;

// A track selector: the track's colour, its number over the label the selector writes;
// the one being edited lit.
void selector(Raster& r, Captions& caps, int track, bool on) {
    const double w = r.w_units(), h = r.h_units();
    const Colour c = kTrack[track - 1];
    if (on) {
        r.glow(0, 0, w, h, kRadius, 6, with_alpha(c, 0.6f));
        r.rrect_gradient(0, 0, w, h, kRadius, mix(c, hex(0x000000), 0.15), mix(c, hex(0x000000), 0.45));
        r.rrect_stroke(0, 0, w, h, kRadius, kStroke * 2, hex(0xFFFFFF));
        caps.push_back(caption("TRACK " + std::to_string(track), Font::f0, kMinText, w / 2, 3, hex(0xFFFFFF)));
    } else {
        r.rrect_gradient(0, 0, w, h, kRadius, with_alpha(c, 0.35f), with_alpha(c, 0.18f));
        r.rrect_stroke(0, 0, w, h, kRadius, kStroke, with_alpha(c, 0.8f));
        caps.push_back(caption("TRACK " + std::to_string(track), Font::f0, kMinText, w / 2, 3, mix(c, kInk, 0.6)));
    }
}

constexpr Colour kFamily[kFamilyCount] = {hex(0xFF8A65), hex(0xFFB23F), hex(0xF7D154), hex(0x9AD0FF),
                                          hex(0xB39DFF), hex(0x8BE0A4), hex(0xFF9FD0)};

// A sound button in its family's colour: pale enough for a black label, bright while it flashes.
void sound_button(Raster& r, int family, bool flash) {
    const double w = r.w_units(), h = r.h_units();
    const Colour c = kFamily[family];
    if (flash) {
        r.glow(0, 0, w, h, kRadius, 5, with_alpha(hex(0xFFFFFF), 0.7f));
        r.rrect_gradient(0, 0, w, h, kRadius, hex(0xFFFFFF), mix(c, hex(0xFFFFFF), 0.5));
    } else {
        r.rrect_gradient(0, 0, w, h, kRadius, mix(c, hex(0xFFFFFF), 0.55), mix(c, hex(0xFFFFFF), 0.3));
    }
    r.rrect_stroke(0, 0, w, h, kRadius, kStroke, mix(c, hex(0x000000), 0.25));
    // The family's band along the bottom.
    r.rrect(10, h - 14, w - 20, 6, 3, mix(c, hex(0x000000), 0.2));
}

void track_dot(Raster& r, int track) {
    r.circle(r.w_units() / 2, r.h_units() / 2, r.w_units() / 2 - 1, hex(0x10131C));
    r.circle(r.w_units() / 2, r.h_units() / 2, r.w_units() / 2 - 3, kTrack[track - 1]);
}

// The screen's backdrop: the transport chip, the title and the families' legend.
void sound_bg(Raster& r, Captions& caps) {
    screen_backdrop(r);
    const Rect& chip = kTransportChip;
    r.rrect(chip.x, chip.y, chip.w, chip.h, kRadius, kInset);
    r.rrect_stroke(chip.x, chip.y, chip.w, chip.h, kRadius, kStroke, kPanelEdge);
    caps.push_back(caption("SOUNDS", Font::f0, 30, 560, 86, kInk));
    caps.push_back(caption("pick a track, then tap a sound", Font::f1, kMinText, 560, 124, kAccentLight));
    // The families, in their colours, along the top of the buttons, each name as wide as
    // it sets.
    double x = kSoundLeft - kSoundW / 2;
    for (int f = 0; f < kFamilyCount; ++f) {
        const std::string name(kFamilyNames[static_cast<size_t>(f)]);
        r.circle(x + 7, kFamilyLegendY + 15, 8, kFamily[f]);
        caps.push_back(caption(name, Font::f1, kMinText, x + 20, kFamilyLegendY, kInkDim, Align::left));
        x += 20 + text_width(Font::f1, name) * kMinText / font_em(Font::f1) + 28;
    }
}

}  // namespace

void add_sound_images(ImageDefs& d) {
    d.push_back({"bg", top_left(kScreenW, kScreenH), sound_bg});
    d.push_back({"btn_to_sounds", centred_info(kToSounds.w, kToSounds.h),
                 [](Raster& r, Captions& c) { nav_button(r, c, "SOUNDS  \xE2\x96\xB6", true); }});
    d.push_back({"btn_back", centred_info(kSoundsBack.w, kSoundsBack.h),
                 [](Raster& r, Captions& c) { back_button(r, c, true); }});
    // A sound button's touch area is its face.
    d.push_back({"snd_area", centred_info(kSoundW, kSoundH), nullptr});
    for (int t = 1; t <= 3; ++t) {
        const std::string n = "choice_" + std::to_string(t);
        d.push_back({n, centred_info(kSelectorW, kSelectorH), [t](Raster& r, Captions& c) { selector(r, c, t, false); }});
        d.push_back({n + "_on", centred_info(kSelectorW, kSelectorH), [t](Raster& r, Captions& c) { selector(r, c, t, true); }});
        d.push_back({"snd_dot_" + std::to_string(t), centred_info(14, 14), no_captions([t](Raster& r) { track_dot(r, t); })});
    }
    for (int f = 0; f < kFamilyCount; ++f)
        for (int on = 0; on <= 1; ++on)
            d.push_back({"sndbtn_" + std::to_string(f) + "_" + std::to_string(on), centred_info(kSoundW, kSoundH),
                         no_captions([f, on](Raster& r) { sound_button(r, f, on == 1); })});
    add_own_sound_images(d);
}

}  // namespace sb::art
