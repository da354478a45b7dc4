/*
 * Assembles the sequencer screen and exposes it as one descriptor, kSequencerScreen, which carries
 * the backdrop function, the build function and the one that adds the images. The build function
 * creates the controls, one cell for each step id, the loop-end marker and the playhead, then
 * hands over to its callback. The elements are given no pointers to each other here: they work
 * together through the context that each receives.
 */
#include "sequencer/screen.hpp"

#include <memory>

#include "model/step_ids.hpp"
#include "platform/canvas.hpp"
#include "sequencer/art.hpp"
#include "sequencer/controls.hpp"
#include "sequencer/nudge.hpp"
#include "sequencer/places.hpp"
#include "sequencer/playhead.hpp"
#include "sequencer/step_cell.hpp"
#include "sequencer/transport.hpp"

namespace sb {
namespace {

// The screen's background, with a line under the grid saying what a tap on a pad does
// in the current nudge mode.
class SequencerBackdrop final : public AppElement {
public:
    explicit SequencerBackdrop(Context& c) : AppElement(c, "seq_bg", 0, 0, "seq_bg") {}
    void on_draw(Canvas& canvas) override {
        Element::on_draw(canvas);
        const double m = g().moving;
        // Any mode other than 1 or 2 falls through to the toggle hint.
        canvas.image(m == 1 ? "hint_nudge_left" : m == 2 ? "hint_nudge_right" : "hint_toggle", layout::kHint.cx(),
                     layout::kHint.y, 1);
    }
};

template <class T, class... A>
void put(World& w, A&&... args) {
    // The world takes ownership through the unique_ptr, so nothing here keeps or frees an element.
    w.add(std::make_unique<T>(std::forward<A>(args)...));
}

void backdrop(Context& c, World& w) { put<SequencerBackdrop>(w, c); }

void build(Context& c, World& w, const screens::Others& others) {
    using namespace layout;
    put<StopPlay>(w, c, kPlayPause.cx(), kPlayPause.cy());
    put<HoldToReset>(w, c, kHoldToReset.cx(), kHoldToReset.cy());
    put<PlusMinus>(w, c, PlusMinus::Kind::shorter, kLength.left_x, kPadY);
    put<PlusMinus>(w, c, PlusMinus::Kind::longer, kLength.right_x, kPadY);
    put<NudgeButton>(w, c, NudgeButton::Side::left, kNudge.left_x, kPadY);
    put<NudgeButton>(w, c, NudgeButton::Side::right, kNudge.right_x, kPadY);
    put<PlusMinus>(w, c, PlusMinus::Kind::slower, kTempo.left_x, kPadY);
    put<PlusMinus>(w, c, PlusMinus::Kind::faster, kTempo.right_x, kPadY);
    // Tracks count from 1 and kRowY from 0: a cell of track 3 takes kRowY[2].
    for (int id : kStepIds) put<StepCell>(w, c, id, kRowY[track_of(id) - 1]);
    put<LoopEndMarker>(w, c, kLoopEndX, kPlayheadY);
    put<Playhead>(w, c, kPlayheadStartX, kPlayheadY);
    others();
}

}  // namespace

extern const screens::Screen kSequencerScreen{
    screens::kSequencer, "sequencer", 0, backdrop, build, art::add_sequencer_images, {}, {}};

}  // namespace sb
