#include "sequencer/resets.hpp"

#include "model/step_ids.hpp"

namespace sb {

void resets(Context& c) {
    GlobalState& s = c.g;
    for (int id : kStepIds) s.r[static_cast<size_t>(id)] = 0;
    s.frame_rate = 30;
    s.spd = 16;
    s.ending = 1280;
    s.moving = 0;
    s.snddb1 = "drum1";
    s.snddb2 = "drum2";
    s.snddb3 = "eff1";
    s.sndd1 = 2;
    s.sndd2 = 3;
    s.sndd3 = 34;
    s.choice = 0;
    for (int id : kStepIds) {
        for (Element* cell : c.world.find_all(cell_kind(id))) {
            cell->x = default_x(id);
            cell->image = "sprt0";
        }
    }
    // Hides the nudge-mode buttons and ends any flash of the tempo and loop controls;
    // their timers still run out by themselves.
    for (const char* kind : {"go_right_o", "go_left_o", "end_plus", "end_minus", "spd_plus", "spd_minus"})
        for (Element* e : c.world.find_all(kind)) e->opacity = 0;
    s.on = 0;
}

}  // namespace sb
