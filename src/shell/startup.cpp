/*
 * Draws the splash's backdrop, then the title and the grid over it, both at the element's current
 * opacity.
 */
#include "shell/startup.hpp"

#include "shell/places.hpp"
#include "platform/canvas.hpp"

namespace sb {

void Splash::on_draw(Canvas& canvas) {
    Element::on_draw(canvas);
    canvas.image("splash_title", layout::kSplashTitle.x, layout::kSplashTitle.y, opacity);
    canvas.image("splash_grid", layout::kSplashGrid.x, layout::kSplashGrid.y, opacity);
}

}  // namespace sb
