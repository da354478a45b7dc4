// step_cell.hpp: the thirty cells obj1..obj50 of the step grid, one class with the
// step id. A press decides and sets a one-frame timer; the timer changes the state in
// the next frame, before that frame's input, so two taps in a row always see each
// other's result.
//
//   press, nudge mode off, flag 0  -> timer 0: flag 1, sprt1
//   press, nudge mode off, flag 1  -> timer 1: flag 0, sprt0
//   press, nudge mode on           -> timer 2: x -/+ 16 by the mode the timer finds
//   every press                    -> timer 3 (5 frames, restarts): movingb := x
// obj2 also writes movingb in timers 0, 1 and 2 (in timer 2 before the move).
// obj1, obj21 and obj41 draw their track's label 10 units above their y, on a light tag,
// over the playhead and the loop-end marker, which would otherwise cross its letters.
// Drawn above their neighbours when lit or moved; dimmed where they can never sound; a
// lit cell that sounds blooms for a few frames; one nudged wholly off the screen shows
// as a marker at the screen's edge in its row.
#pragma once

#include <array>

#include "model/context.hpp"
#include "sequencer/screen.hpp"

namespace sb {

class StepCell final : public AppElement {
public:
    StepCell(Context& c, int id, double y);
    int id() const { return id_; }
    void on_press() override;
    bool pressable() const override { return true; }
    void on_timer(int i) override;
    void on_draw(Canvas& canvas) override;
    int draw_layer() const override;
    int over_layer() const override;
    void on_draw_over(Canvas& canvas) override;
    HelpEntry help() const override;

    // Whether the playhead can ever reach the cell where it stands: a cell before x 0,
    // at or past the loop end, or off the playhead's 16-unit steps never sounds.
    bool can_sound() const;

private:
    double& flag();
    double flag() const { return g().r[static_cast<size_t>(id_)]; }
    int id_;
    World::KindCache head_;  // the playhead
    // Its pictures in its track's colour: off, on, the hit's glow, the edge markers.
    std::array<std::string, 5> in_colour_;
    int glow_ = 0;  // frames left of the bloom shown when the cell sounded
};

}  // namespace sb
