/*
 * Moves the camera to another view on a press and lays fades over the change; each fade steps its
 * opacity down by timer, then destroys itself.
 */
#include "shell/navigation.hpp"

#include <memory>

#include "platform/canvas.hpp"

namespace sb {

// Only a reference to way is kept, so it must outlive the button.
NavButton::NavButton(Context& c, const screens::Way& way, unsigned stands_on, double origin, size_t to)
    : AppElement(c, way.kind, origin + way.place.cx(), way.place.cy(), way.image),
      way_(way),
      stands_on_(stands_on),
      origin_(origin),
      to_(to) {}

void NavButton::on_press() {
    World& w = world();
    w.camera_x = w.view(to_);
    w.create(std::make_unique<FadeOverlay>(ctx(), 1));
    // Fade 1 already covers view 0; a press to view 2 creates fades 1 and 3.
    if (to_ != 0) w.create(std::make_unique<FadeOverlay>(ctx(), static_cast<int>(to_) + 1));
    g().adverts += 1;
}

void NavButton::on_draw(Canvas& canvas) {
    Element::on_draw(canvas);
    for (const screens::Label& l : way_.labels)
        if (l.text) canvas.text(TextStyle{l.font, Colour::white, Align::centre}, origin_ + l.x, l.y, l.text);
}

FadeOverlay::FadeOverlay(Context& c, int screen)
    : AppElement(c, "fade_in_" + std::to_string(screen), 0, 0, "fade"), screen_(screen) {}

void FadeOverlay::on_create() {
    set_timer(0, 1);
    opacity = 1;
    x = screen_ == 1 ? 0 : world().view(static_cast<size_t>(screen_ - 1));
    y = 0;
}

void FadeOverlay::on_timer(int i) {
    if (i != 0) return;
    set_timer(0, 1);
    opacity -= 0.1;
    // Repeated steps of 0.1 can miss an exact 0, hence the tolerant test.
    if (nearly_equal(opacity, 0)) destroy();
}

}  // namespace sb
