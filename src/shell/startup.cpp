#include "shell/startup.hpp"

namespace sb {

void SequencerBackdrop::on_draw(Canvas& canvas) {
    Element::on_draw(canvas);
    const double m = g().moving;
    canvas.image(m == 1 ? "hint_nudge_left" : m == 2 ? "hint_nudge_right" : "hint_toggle", 640, 600, 1);
}

}  // namespace sb
