// web_input.hpp: the page's pointer events turned into the app's. Mouse, touch and pen
// are one pointer: the page passes on its primary pointer only, in device pixels of the
// canvas, and this maps them through the letterbox into world units.
//
//   event                               pointer up               pointer down
//   down                                press (x, y); down       -
//   move                                -                        move (x, y)
//   up                                  -                        release; up
//   cancel (the browser took the        -                        move off-screen, release; up
//     gesture, the page was hidden)
//   prompt open                         downs are ignored        up: as cancel
//
// A cancelled gesture ends as if the finger slid off everything first, so no control sees
// a release it was not given; as on the desktop, a long press that opens the prompt
// releases nothing behind the dialog.
#pragma once

#include <functional>

#include "platform/engine.hpp"
#include "platform/web/web_services.hpp"

namespace sb::web {

class WebInput {
public:
    WebInput(Engine& engine, WebPrompt& prompt) : engine_(engine), prompt_(prompt) {}

    // Device pixels per world unit and the world's top-left corner on the canvas.
    void set_view(double scale, double offset_x, double offset_y);

    void down(double px, double py);
    void move(double px, double py);
    void up();
    void cancel();
    // A tap at a point of the world's screen (a key that stands for a control).
    void tap(double x, double y);
    bool is_down() const { return down_; }

    // Sees every event handed to the engine (the page's record of its input).
    std::function<void(const PointerEvent&)> on_queue;

private:
    void queue(const PointerEvent& ev);
    Engine& engine_;
    WebPrompt& prompt_;
    bool down_ = false;
    double scale_ = 1, ox_ = 0, oy_ = 0;
};

}  // namespace sb::web
