#include "app/between_frames.hpp"

#include <algorithm>

namespace sb {

double playhead_shift(double x, double speed, double ending, double fraction) {
    if (!(speed > 0) || !(fraction > 0)) return 0;
    fraction = std::min(fraction, 1.0);
    // The next frame starts a playhead at or past the loop end from 0 (playhead.cpp):
    // the way there runs on to the end, then from the start.
    if (x < ending) return speed * fraction;
    const double to_end = std::max(0.0, ending - x);
    const double along = (to_end + speed) * fraction;
    return along < to_end ? along : along - to_end - x;
}

std::vector<Box> pressed_boxes(const World& world, double sx, double sy) {
    std::vector<Box> out;
    // As the engine's input: only the screen the camera shows can be touched.
    if (sx < 0 || sy < 0 || sx >= kScreenW || sy >= kScreenH) return out;
    const double wx = world.camera_x + sx, wy = world.camera_y + sy;
    for (const auto& e : world.elements()) {
        if (e->dead() || !e->pressable()) continue;
        const Box b = world.box(*e);
        if (!b.contains(wx, wy)) continue;
        out.push_back(Box{b.left - world.camera_x, b.top - world.camera_y, b.right - world.camera_x,
                          b.bottom - world.camera_y});
    }
    return out;
}

BetweenFrames between_frames(App& app, double fraction) {
    BetweenFrames b;
    if (const Element* p = app.world().find("player_o")) {
        b.moved = p->image;
        b.dx = playhead_shift(p->x, p->speed, app.state().ending, fraction);
    }
    double sx = 0, sy = 0;
    if (app.engine().press_waiting(sx, sy)) b.pressed = pressed_boxes(app.world(), sx, sy);
    return b;
}

}  // namespace sb
