/*
 * Fills the shared record with start values before main_r is entered; frame_rate, speedb, speede
 * and movingb are left to the sequencer's own controls, which set them when they are created.
 */
#include "sequencer/launch.hpp"

#include "model/step_ids.hpp"

namespace sb {

void GotoRoom0::on_create() {
    auto& s = g();
    s.spd = defaults::kSpd;
    // Tracks count from 1 and the table from 0: track 3 takes entry 2.
    for (int t = 1; t <= kTracks; ++t) s.snddb(t) = defaults::kTrackSounds[t - 1].label;
    svc().display.set_power_saving(false);
    svc().display.set_direct_drawing();
    for (int t = 1; t <= kTracks; ++t) s.sndd(t) = defaults::kTrackSounds[t - 1].index;
    s.choice = 0;
    for (int id : kStepIds) s.r[static_cast<size_t>(id)] = 0;
    set_timer(0, 50);
    s.ending = defaults::kEnding;
    s.moving = 0;
}

void GotoRoom0::on_timer(int i) {
    if (i == 0) world().enter("main_r");
}

}  // namespace sb
