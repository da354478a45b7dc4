#include "shell/layout.hpp"

#include <iterator>
#include <memory>

#include "saves/rhythm_tools.hpp"
#include "saves/save_slot.hpp"
#include "sequencer/controls.hpp"
#include "sequencer/launch.hpp"
#include "sequencer/nudge.hpp"
#include "sequencer/playhead.hpp"
#include "sequencer/step_cell.hpp"
#include "model/step_ids.hpp"
#include "presets/preset_button.hpp"
#include "sequencer/transport.hpp"
#include "shell/advertising.hpp"
#include "shell/backdrops.hpp"
#include "shell/navigation.hpp"
#include "sounds/families.hpp"
#include "sounds/picker.hpp"
#include "shell/startup.hpp"

namespace sb {
namespace {

static_assert(std::size(layout::kPresetX) == kPresets.size(), "one place for each preset button");

template <class T, class... A>
void put(World& w, A&&... args) {
    w.add(std::make_unique<T>(std::forward<A>(args)...));
}

void build_room0(Context& c, World& w) {
    put<Splash>(w, c);
    put<GotoRoom0>(w, c, 0, 0);
    put<AdsSetup>(w, c, 0, 0);
}

void build_sequencer_screen(Context& c, World& w) {
    using namespace layout;
    put<StopPlay>(w, c, kPlayPause.cx(), kPlayPause.cy());
    put<HoldToReset>(w, c, kHoldToReset.cx(), kHoldToReset.cy());
    put<PlusMinus>(w, c, PlusMinus::Kind::shorter, kLength.left_x, kPadY);
    put<PlusMinus>(w, c, PlusMinus::Kind::longer, kLength.right_x, kPadY);
    put<NudgeButton>(w, c, NudgeButton::Side::left, kNudge.left_x, kPadY);
    put<NudgeButton>(w, c, NudgeButton::Side::right, kNudge.right_x, kPadY);
    put<PlusMinus>(w, c, PlusMinus::Kind::slower, kTempo.left_x, kPadY);
    put<PlusMinus>(w, c, PlusMinus::Kind::faster, kTempo.right_x, kPadY);
    for (int id : kStepIds) put<StepCell>(w, c, id, kRowY[track_of(id) - 1]);
    put<LoopEndMarker>(w, c, kLoopEndX, kPlayheadY);
    put<Playhead>(w, c, kPlayheadStartX, kPlayheadY);
}

// The sound screen: the way back, the three track selectors and the fifty sounds,
// grouped by family.
void build_sound_screen(Context& c, World& w) {
    using namespace layout;
    const double ox = kSoundScreenX;
    put<NavButton>(w, c, NavButton::Kind::sounds_back, ox + kSoundsBack.cx(), kSoundsBack.cy());
    for (int t = 1; t <= kTracks; ++t) put<TrackSelector>(w, c, t, ox + kSelectorX[t - 1], kSelectorY);
    const auto& order = picker_order();
    for (size_t p = 0; p < order.size(); ++p) {
        const double col = static_cast<double>(p % kSoundColumns), row = static_cast<double>(p / kSoundColumns);
        put<SoundButton>(w, c, order[p], ox + kSoundLeft + col * kSoundPitchX, kSoundTop + row * kSoundPitchY);
    }
}

void build_saves_screen(Context& c, World& w) {
    using namespace layout;
    put<NavButton>(w, c, NavButton::Kind::saves_back, kSavesScreenX + kSavesBack.cx(), kSavesBack.cy());
    for (int n = 1; n <= kSlotCount; ++n)
        put<SaveSlot>(w, c, n, kSavesScreenX + kSlotX[(n - 1) % 5], kSlotY[(n - 1) / 5]);
    for (int n = 1; n <= 2; ++n) {
        const Rect& p = kPromo[n - 1];
        put<PromoButton>(w, c, n, kSavesScreenX + p.cx(), p.cy());
    }
    put<ShareButton>(w, c, kSavesScreenX + kShare.cx(), kShare.cy());
}

void build_main_r(Context& c, World& w) {
    using namespace layout;
    // Backgrounds first: everything else stands on them.
    put<SequencerBackdrop>(w, c);
    put<ScreenBackground>(w, c, "bg", "bg", 1);
    put<ScreenBackground>(w, c, "bg_load_o", "bg_load", 2);
    build_sequencer_screen(c, w);
    for (size_t i = 0; i < kPresets.size(); ++i) put<PresetButton>(w, c, kPresets[i], kPresetX[i], kPresetY);
    put<NavButton>(w, c, NavButton::Kind::to_saves, kToSaves.cx(), kToSaves.cy());
    put<NavButton>(w, c, NavButton::Kind::to_sounds, kToSounds.cx(), kToSounds.cy());
    build_sound_screen(c, w);
    build_saves_screen(c, w);
    put<UndoButton>(w, c);
    put<OpenedBeat>(w, c);
    // The banner over every screen, and the interstitial check, whose frame update runs
    // after every other element's.
    put<AdsBanner>(w, c);
    put<AdsInterstitial>(w, c);
}

}  // namespace

void define_worlds(Context& c) {
    c.world.define("room0", {0}, [&c](World& w) { build_room0(c, w); });
    c.world.define("main_r", {0, layout::kSoundScreenX, layout::kSavesScreenX},
                   [&c](World& w) { build_main_r(c, w); });
}

}  // namespace sb
