// backdrops.hpp: the pictures that stand behind the controls of a screen.
#pragma once

#include "model/context.hpp"

namespace sb {

// The sequencer screen's background, with a line under the grid saying what a tap on
// a pad does in the current nudge mode.
class SequencerBackdrop final : public AppElement {
public:
    explicit SequencerBackdrop(Context& c) : AppElement(c, "seq_bg", 0, 0, "seq_bg") {}
    void on_draw(Canvas& canvas) override;
};

}  // namespace sb
