/*
 * Stores each timer as the absolute frame it fires at, and reports timers and moves to the world's
 * shared list of changes.
 */
#include "platform/element.hpp"

#include <ostream>

#include "platform/canvas.hpp"
#include "platform/world.hpp"

namespace sb {

std::ostream& operator<<(std::ostream& os, const ImageName& n) { return os << n.str(); }

void Element::list_moved() {
    listed_ = true;
    changes_->moved.push_back(this);
}

void Element::set_timer(int i, long long k) {
    auto& d = due_.at(static_cast<size_t>(i));
    // Set to 3 in frame 10, a timer is due at 13; without a world it counts from 0.
    d = k <= 0 ? -1 : (world_ ? world_->frame() : 0) + k;
    if (changes_) changes_->timer_set(d);
}

long long Element::timer_left(int i) const {
    const long long d = due_.at(static_cast<size_t>(i));
    if (d < 0) return -1;
    return d - (world_ ? world_->frame() : 0);
}

void Element::on_draw(Canvas& c) {
    if (!image.empty()) c.image(image, x, y, opacity);
}

}  // namespace sb
