// controls.hpp: tempo (spd_plus faster, spd_minus slower), loop length (end_plus
// shorter, end_minus longer) and hold_to_reset. The four plus/minus controls act in
// their press, test the bound on the value before the step, flash for 5 frames when
// they change something, and count every press as a tap. hold_to_reset counts down
// while held and, in the 50th held frame, resets the rhythm and rebuilds main_r.
#pragma once

#include "model/context.hpp"
#include "sequencer/screen.hpp"

namespace sb {

// spd_plus, spd_minus, end_plus, end_minus: the four plus/minus buttons.
class PlusMinus final : public AppElement {
public:
    enum class Kind { faster, slower, shorter, longer };
    PlusMinus(Context& c, Kind kind, double x, double y);
    void on_create() override;
    void on_press() override;
    bool pressable() const override { return true; }
    void on_timer(int i) override;
    void on_draw(Canvas& canvas) override;
    HelpEntry help() const override;

private:
    bool step();  // changes the value if the bound allows; true when it did
    bool at_bound() const;
    Kind kind_;
};

class HoldToReset final : public AppElement {
public:
    HoldToReset(Context& c, double x, double y) : AppElement(c, "hold_to_reset", x, y, "pad_reset") {}
    void on_create() override;
    void on_hold() override;
    bool pressable() const override { return true; }
    void on_release() override;
    void on_leave() override;
    void on_draw(Canvas& canvas) override;
    Vars vars() const override { return {{"reset", reset}}; }
    HelpEntry help() const override { return {screens::kSequencer, ""}; }

    static constexpr double kResetFrames = 50;
    double reset = kResetFrames;  // frames still to be held
};

}  // namespace sb
