#include "sequencer/resets.hpp"

#include "model/step_ids.hpp"

namespace sb {

void resets(Context& c) {
    if (c.history) c.history->keep(c.g, c.world);
    GlobalState& s = c.g;
    for (int id : kStepIds) s.r[static_cast<size_t>(id)] = 0;
    s.frame_rate = defaults::kFrameRate;
    s.spd = defaults::kSpd;
    s.ending = defaults::kEnding;
    s.moving = 0;
    for (int t = 1; t <= kTracks; ++t) s.snddb(t) = defaults::kTrackSounds[t - 1].label;
    for (int t = 1; t <= kTracks; ++t) s.sndd(t) = defaults::kTrackSounds[t - 1].index;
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
