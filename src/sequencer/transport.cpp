/*
 * Switches the loop between playing and paused. A press sends the playhead home and sets a timer
 * chosen by the value of `on`; the timer then changes `spd` and `on` together. `ss` carries the
 * speed across the pause: it is written at the press that pauses and read back when playing
 * resumes. Opacity and label follow `on`.
 */
#include "sequencer/transport.hpp"

#include "platform/canvas.hpp"
#include "sequencer/places.hpp"
#include "sounds/places.hpp"

namespace sb {

void StopPlay::on_create() {
    g().on = 0;
    g().ss = 0;
}

void StopPlay::playhead_home() {
    if (Element* p = world().find("player_o")) {
        p->x = p->xstart;
        p->y = p->ystart;
    }
}

void StopPlay::on_press() {
    GlobalState& s = g();
    playhead_home();
    // Both tests read `on` as it was at the press; neither changes it.
    const double on_at_press = s.on;
    if (on_at_press == 0) {
        s.ss = s.spd;
        set_timer(0, 1);
    }
    if (on_at_press == 1) set_timer(1, 1);
    // AdsInterstitial compares this count with its threshold and clears it.
    s.adverts += 1;
}

void StopPlay::on_timer(int i) {
    GlobalState& s = g();
    if (i == 0) {
        s.spd = 0;
        s.on = 1;
        // The playhead may have moved on since the press, so it is sent home a second time.
        playhead_home();
    } else if (i == 1) {
        s.spd = s.ss;
        s.on = 0;
    }
}

void StopPlay::on_update() {
    if (g().on == 0) opacity = 1;
    else if (g().on == 1) opacity = 0;
}

void StopPlay::on_draw(Canvas& canvas) {
    Element::on_draw(canvas);
    const char* label = g().on == 0 ? "PAUSE" : g().on == 1 ? "PLAY" : nullptr;
    if (!label) return;
    const TextStyle style{Font::f1, Colour::white, Align::centre};
    using namespace layout;
    canvas.text(style, kPlayPause.cx(), kTransportLabelY, label);
    // The same on the sound screen, on its chip.
    canvas.text(style, kSoundScreenX + kTransportChip.cx(), kTransportChipLabelY, label);
}

}  // namespace sb
