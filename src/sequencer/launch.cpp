#include "sequencer/launch.hpp"

#include "model/step_ids.hpp"

namespace sb {

void GotoRoom0::on_create() {
    auto& s = g();
    s.spd = 16;
    s.snddb1 = "drum1";
    s.snddb2 = "drum2";
    s.snddb3 = "eff1";
    svc().display.set_power_saving(false);
    svc().display.set_direct_drawing();
    s.sndd1 = 2;
    s.sndd2 = 3;
    s.sndd3 = 34;
    s.choice = 0;
    for (int id : kStepIds) s.r[static_cast<size_t>(id)] = 0;
    set_timer(0, 50);
    s.ending = 1280;
    s.moving = 0;
}

void GotoRoom0::on_timer(int i) {
    if (i == 0) world().enter("main_r");
}

}  // namespace sb
