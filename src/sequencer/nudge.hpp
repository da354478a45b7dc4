// nudge.hpp: the nudge-mode buttons go_left_o and go_right_o. A press picks a timer by
// the mode it finds; one frame later the timer switches the mode:
//
//   moving at press   tap go_right_o             tap go_left_o
//   0 off             t0: moving 2, R shown      t0: moving 1, L shown
//   1 left            t2: moving 2, R shown      t1: moving 0, L hidden
//   2 right           t1: moving 0, R hidden     t2: moving 1, L shown
//
// Only the button of the mode that is on is shown; both take taps at any opacity.
// go_right_o also draws the position readout `movingb`.
#pragma once

#include "model/context.hpp"
#include "sequencer/screen.hpp"

namespace sb {

class NudgeButton final : public AppElement {
public:
    enum class Side { left, right };
    NudgeButton(Context& c, Side side, double x, double y);
    void on_create() override;
    void on_press() override;
    bool pressable() const override { return true; }
    void on_timer(int i) override;
    void on_draw(Canvas& canvas) override;
    HelpEntry help() const override { return {screens::kSequencer, "nudge"}; }

private:
    void switch_to(double mode);
    Side side_;
    double own_mode_;  // 1 for left, 2 for right
};

}  // namespace sb
