#include "shell/layout.hpp"

#include <memory>

#include "sequencer/controls.hpp"
#include "sequencer/launch.hpp"
#include "sequencer/nudge.hpp"
#include "sequencer/playhead.hpp"
#include "sequencer/step_cell.hpp"
#include "model/step_ids.hpp"
#include "sequencer/transport.hpp"
#include "shell/backdrops.hpp"
#include "shell/startup.hpp"

namespace sb {
namespace {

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
    put<SequencerBackdrop>(w, c);
    put<StopPlay>(w, c, kPlayPause.cx(), kPlayPause.cy());
    put<HoldToReset>(w, c, kHoldToReset.cx(), kPadY);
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

void build_main_r(Context& c, World& w) { build_sequencer_screen(c, w); }

}  // namespace

void define_worlds(Context& c) {
    c.world.define("room0", {0}, [&c](World& w) { build_room0(c, w); });
    c.world.define("main_r", {0, layout::kSoundScreenX, layout::kSavesScreenX},
                   [&c](World& w) { build_main_r(c, w); });
}

}  // namespace sb
