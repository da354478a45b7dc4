/*
 * Turns pointer calls into engine events, with down_ as the gate: a press is queued only while it
 * is false, and a release only after one. Each event goes to the engine first, then to on_queue if
 * set.
 */
#include "platform/web/web_input.hpp"

#include <algorithm>

namespace sb::web {

void WebInput::set_view(double scale, double offset_x, double offset_y) {
    // Positions are divided by the scale, so it is kept above zero.
    scale_ = std::max(scale, 1e-6);
    ox_ = offset_x;
    oy_ = offset_y;
}

void WebInput::queue(const PointerEvent& ev) {
    engine_.queue(ev);
    if (on_queue) on_queue(ev);
}

void WebInput::down(double px, double py) {
    if (down_ || prompt_.active()) return;
    down_ = true;
    queue({PointerEvent::Type::press, (px - ox_) / scale_, (py - oy_) / scale_});
}

void WebInput::move(double px, double py) {
    if (!down_ || prompt_.active()) return;
    queue({PointerEvent::Type::move, (px - ox_) / scale_, (py - oy_) / scale_});
}

void WebInput::up() {
    if (!down_) return;
    if (prompt_.active()) {
        // down_ has to be still true here, since cancel() does nothing without it.
        cancel();
        return;
    }
    down_ = false;
    queue({PointerEvent::Type::release, 0, 0});
}

void WebInput::tap(double x, double y) {
    if (down_ || prompt_.active()) return;
    queue({PointerEvent::Type::press, x, y});
    queue({PointerEvent::Type::release, 0, 0});
}

void WebInput::cancel() {
    if (!down_) return;
    down_ = false;
    queue({PointerEvent::Type::move, -1, -1});
    queue({PointerEvent::Type::release, 0, 0});
}

}  // namespace sb::web
