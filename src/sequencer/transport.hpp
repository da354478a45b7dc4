// transport.hpp: the play/pause control. A tap acts one frame later through its
// timers; a pause is a stop: the sweep always starts again from the playhead's
// start position.
//
//   state            on  spd  label   opacity
//   playing          0   16   PAUSE   1
//   pause pending    0   16   PAUSE   1      (tap while playing; timer 0 next frame)
//   paused           1   0    PLAY    0
//   resume pending   1   0    PLAY    0      (tap while paused; timer 1 next frame)
#pragma once

#include "model/context.hpp"
#include "sequencer/screen.hpp"

namespace sb {

class StopPlay final : public AppElement {
public:
    StopPlay(Context& c, double x, double y) : AppElement(c, "stop_play_o", x, y, "btn_play") {}
    void on_create() override;
    void on_press() override;
    bool pressable() const override { return true; }
    void on_timer(int i) override;
    void on_update() override;
    void on_draw(Canvas& canvas) override;
    HelpEntry help() const override { return {screens::kSequencer, "play / pause"}; }

private:
    void playhead_home();
};

}  // namespace sb
