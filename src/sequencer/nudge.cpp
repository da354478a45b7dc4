/*
 * Both buttons run this code and differ by own_mode_, which they compare with the shared
 * g().moving; opacity only mirrors the outcome.
 */
#include "sequencer/nudge.hpp"

#include "sequencer/places.hpp"
#include "platform/canvas.hpp"
#include "sequencer/readouts.hpp"

namespace sb {

NudgeButton::NudgeButton(Context& c, Side side, double x, double y)
    : AppElement(c, side == Side::left ? "go_left_o" : "go_right_o", x, y,
                 side == Side::left ? "nudge_left" : "nudge_right"),
      side_(side),
      own_mode_(side == Side::left ? 1 : 2) {}

void NudgeButton::on_create() {
    opacity = 0;
    if (side_ == Side::right) g().movingb = 0;
}

// A mode other than 0, 1 or 2 starts no timer, yet the press still counts in adverts.
void NudgeButton::on_press() {
    const double m = g().moving;
    if (m == 0) set_timer(0, 1);
    else if (m == own_mode_) set_timer(1, 1);
    else if (m == 1 || m == 2) set_timer(2, 1);
    g().adverts += 1;
}

// Switching on also hides the partner, which gets no event of its own; switching off leaves it
// alone. A partner that is not found is skipped.
void NudgeButton::switch_to(double mode) {
    g().moving = mode;
    opacity = mode == own_mode_ ? 1 : 0;
    if (mode == own_mode_) {
        if (Element* other = world().find(side_ == Side::left ? "go_right_o" : "go_left_o")) other->opacity = 0;
    }
}

// The target follows from the timer's number alone; moving is not read again here.
void NudgeButton::on_timer(int i) {
    if (i == 0 || i == 2) switch_to(own_mode_);
    else if (i == 1) switch_to(0);
}

void NudgeButton::on_draw(Canvas& canvas) {
    Element::on_draw(canvas);
    if (side_ == Side::right) {
        canvas.text(TextStyle{Font::f0, Colour::white, Align::centre}, layout::kNudge.mid(), layout::kReadoutY, format_number(g().movingb));
        canvas.text(TextStyle{Font::small, Colour::white, Align::centre}, layout::kNudge.mid(), layout::kUnitsY,
                    position_text(g().movingb));
    }
}

}  // namespace sb
