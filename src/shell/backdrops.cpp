/*
 * Draws the background, then one hint over it: a moving value of 1 picks left, 2 right, others
 * toggle.
 */
#include "shell/backdrops.hpp"

#include "platform/canvas.hpp"
#include "shell/layout.hpp"

namespace sb {

void SequencerBackdrop::on_draw(Canvas& canvas) {
    Element::on_draw(canvas);
    const double m = g().moving;
    canvas.image(m == 1 ? "hint_nudge_left" : m == 2 ? "hint_nudge_right" : "hint_toggle", layout::kHint.cx(),
                 layout::kHint.y, 1);
}

}  // namespace sb
