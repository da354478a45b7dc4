#include "sequencer/playhead.hpp"

#include "model/step_ids.hpp"
#include "sounds/sound_table.hpp"

namespace sb {

Playhead::Playhead(Context& c, double x, double y) : AppElement(c, "player_o", x, y, "playhead") {
    for (size_t i = 0; i < kStepIds.size(); ++i) cell_kinds_[i] = cell_kind(kStepIds[i]);
}

void Playhead::on_update() {
    GlobalState& s = g();
    speed = s.spd;
    if (x >= s.ending) x = 0;
    // Paused, nothing sounds: a cell standing at the start position would otherwise
    // sound in every frame. The frame of the pause tap still plays, as it still moves.
    if (s.spd == 0) return;
    // Every match starts its own voice, in step-id order; two cells of one track at
    // the same x start that track's sound twice.
    for (size_t i = 0; i < kStepIds.size(); ++i) {
        const int id = kStepIds[i];
        if (s.r[static_cast<size_t>(id)] != 1) continue;
        const Element* cell = world().find(cell_kinds_[i], cells_[i]);
        if (!cell || cell->x != x) continue;
        const double index = s.sndd(track_of(id));
        if (sound_index_valid(index)) svc().audio.play(static_cast<int>(index));
    }
}

}  // namespace sb
