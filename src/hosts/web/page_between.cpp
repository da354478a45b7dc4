/*
 * Lights a waiting press on the controls it reaches, counts it out over the app's frames, and
 * pairs those marks with the playhead's shift for each refresh.
 */
#include "hosts/web/page_between.hpp"

#include "app/between_frames.hpp"

namespace sb::web {

void PageBetween::take_waiting_press(App& app) {
    double x = 0, y = 0;
    if (!app.engine().press_waiting(x, y)) return;
    // The same press seen again only renews the count; its boxes are not looked up again.
    const bool same = frames_ > 0 && x == x_ && y == y_;
    frames_ = 2;
    if (same) return;
    x_ = x;
    y_ = y;
    boxes_ = pressed_boxes(app.world(), x, y);
    world_ = app.world().name();
    camera_x_ = app.world().camera_x;
    camera_y_ = app.world().camera_y;
}

void PageBetween::after_frame(App& app) {
    double x = 0, y = 0;
    // The frame that takes the press brings 2 to 1, the next 1 to 0, and marks() then clears the
    // boxes.
    if (!app.engine().press_waiting(x, y) && frames_ > 0) --frames_;
}

const std::vector<Box>& PageBetween::marks(App& app) {
    // None once the screen or its camera moved from under them.
    const World& w = app.world();
    if (frames_ <= 0 || w.name() != world_ || w.camera_x != camera_x_ || w.camera_y != camera_y_) boxes_.clear();
    return boxes_;
}

PageBetween::Look PageBetween::look(App& app, double fraction) {
    Look l;
    // At 0 the look carries no playhead shift, only the marks.
    if (fraction > 0) {
        const BetweenFrames b = between_frames(app, fraction);
        l.moved = b.moved;
        l.dx = b.dx;
    }
    l.marks = marks(app);
    return l;
}

}  // namespace sb::web
