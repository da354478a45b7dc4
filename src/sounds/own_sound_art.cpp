// The pictures of the sound screen's own-sound controls: "Use my own sound" and
// "Built-in sound" (each at rest with what to do first, and for a selected sound, whose
// name the button draws under its title), the ring round the selected sound and the
// backing of their messages.
#include "paint/theme.hpp"
#include "sounds/art.hpp"
#include "sounds/places.hpp"

namespace sb::art {
namespace {

using namespace theme;

void own_button(Raster& r, Captions& caps, const char* title, bool selected, Colour edge) {
    const double w = r.w_units(), h = r.h_units();
    r.rrect_gradient(0, 0, w, h, kRadius, hex(0x232A3F), hex(0x1A2030));
    r.rrect_stroke(0, 0, w, h, kRadius, kStroke, with_alpha(edge, selected ? 0.95f : 0.45f));
    // Selected, the button names the sound under its title; at rest the title stands alone
    // (a press then says to tap a sound first).
    caps.push_back(Caption{title, Font::f0, 24, w / 2, selected ? 8 : h / 2 - 15, Align::centre, selected ? kInk : kInkDim});
}

// A ring just outside a sound button's face.
void selected_ring(Raster& r) {
    const double w = r.w_units(), h = r.h_units();
    r.rrect_stroke(1, 1, w - 2, h - 2, kRadius + 4, 4, kAccentLight);
}

}  // namespace

void add_own_sound_images(ImageDefs& d) {
    using namespace layout;
    for (const bool selected : {true, false}) {
        const std::string idle = selected ? "" : "_idle";
        d.push_back({"btn_own_sound" + idle, centred_info(kOwnSound.w, kOwnSound.h), [selected](Raster& r, Captions& c) {
                         own_button(r, c, "Use my own sound", selected, kAccent);
                     }});
        d.push_back({"btn_builtin_sound" + idle, centred_info(kBuiltinSound.w, kBuiltinSound.h),
                     [selected](Raster& r, Captions& c) { own_button(r, c, "Built-in sound", selected, kTag); }});
    }
    const double ring = 2 * kSelectedRing;
    d.push_back({"snd_selected", centred_info(kSoundW + ring, kSoundH + ring), [](Raster& r, Captions&) { selected_ring(r); }});
    // Under a message: the screen's own colour, over the subtitle it stands in for.
    d.push_back({"own_sound_notice_bg",
                 ImageInfo{kOwnSoundNotice.w, kOwnSoundNotice.h, kOwnSoundNotice.w / 2, 0, kBg, 1}, nullptr});
}

}  // namespace sb::art
