/*
 * Builds the sound screen's part of the world and describes it to the rest of the program through
 * kSoundScreen. The record carries backdrop and build as callbacks, along with the ways in and
 * out. Places are measured from the screen's left edge, so build adds kSoundScreenX to each x and
 * leaves y alone.
 */
#include "sounds/screen.hpp"

#include <memory>

#include "model/step_ids.hpp"
#include "sounds/art.hpp"
#include "sounds/families.hpp"
#include "sounds/own_sound_controls.hpp"
#include "sounds/picker.hpp"
#include "sounds/places.hpp"

namespace sb {
namespace {

template <class T, class... A>
void put(World& w, A&&... args) {
    w.add(std::make_unique<T>(std::forward<A>(args)...));
}

void backdrop(Context& c, World& w) { put<screens::ScreenBackground>(w, c, "bg", "bg", layout::kSoundScreenX); }

void build(Context& c, World& w, const screens::Others& others) {
    using namespace layout;
    const double ox = kSoundScreenX;
    for (int t = 1; t <= kTracks; ++t) put<TrackSelector>(w, c, t, ox + kSelectorX[t - 1], kSelectorY);
    const auto& order = picker_order();
    for (size_t p = 0; p < order.size(); ++p) {
        // p is the slot and order[p] the asset in it. Slot 23 falls in column 3, row 2: x is 82 +
        // 3 * 124 = 454 from the screen's edge, y is 252 + 2 * 84 = 420.
        const double col = static_cast<double>(p % kSoundColumns), row = static_cast<double>(p / kSoundColumns);
        put<SoundButton>(w, c, order[p], ox + kSoundLeft + col * kSoundPitchX, kSoundTop + row * kSoundPitchY);
    }
    put<OwnSoundButton>(w, c, ox + kOwnSound.cx(), kOwnSound.cy());
    put<BuiltinSoundButton>(w, c, ox + kBuiltinSound.cx(), kBuiltinSound.cy());
    others();
}

}  // namespace

extern const screens::Screen kSoundScreen{
    screens::kSounds,
    "sounds",
    layout::kSoundScreenX,
    backdrop,
    build,
    art::add_sound_images,
    {"go_to_snd_room", "btn_to_sounds", layout::kToSounds, "to the sounds", {}},
    {"go_to_main_room", "btn_back", layout::kSoundsBack, "back", {}},
};

}  // namespace sb
