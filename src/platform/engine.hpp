// engine.hpp: one frame of the app. step() runs, in this order:
//   0. prompt results that arrived since the last frame, to every element
//   1. timers: each timer due in this frame goes idle and runs its handler
//   2. input: leave, press, hold, release on every element under the pointer
//   3. frame updates
//   4. motion: x += speed
//   5. drawing, through the camera: by draw layer, in layout order within one
//   6. a world entered during the frame is carried out here, after drawing: the rest
//      of the frame ran on the old world's elements and the next frame is the new
//      world's first.
// Dead elements are swept after every phase. There is no clock in here: time is the
// frame counter, and the host decides when to call step().
#pragma once

#include <deque>
#include <vector>

#include "platform/canvas.hpp"
#include "platform/prompt.hpp"
#include "platform/world.hpp"

namespace sb {

// Screen coordinates are world units relative to the camera (1280 x 720).
struct PointerEvent {
    enum class Type { press, move, release };
    Type type = Type::move;
    double x = 0, y = 0;  // ignored for release: it goes up where the pointer is
};

class Engine {
public:
    Engine(World& world, Prompt& prompt) : world_(world), prompt_(prompt) {}

    // Builds the first world; its creation handlers run before frame 0.
    void start(const std::string& first_world);

    // Pointer events wait here for the next frames' input phases. A frame takes at
    // most one button change (press or release); what comes after it (a move, the next
    // change) waits for the next frame, so a press and a release that arrive together
    // are both seen, and a press is taken where it went down.
    void queue(const PointerEvent& ev) { pending_.push_back(ev); }
    bool input_pending() const { return !pending_.empty(); }
    // Where the first press waiting for a frame went down, screen coordinates; false
    // when none waits. A host drawing between frames shows it at once.
    bool press_waiting(double& x, double& y) const {
        for (const PointerEvent& ev : pending_)
            if (ev.type == PointerEvent::Type::press) {
                x = ev.x;
                y = ev.y;
                return true;
            }
        return false;
    }

    void step(Canvas& canvas);

    long long frame() const { return world_.frame(); }
    // Where the pointer was at the last input phase, screen coordinates.
    double pointer_x() const { return px_; }
    double pointer_y() const { return py_; }

private:
    void deliver_prompts();
    void run_timers();
    void run_input();
    void sweep();
    bool on_screen() const { return px_ >= 0 && py_ >= 0 && px_ < kScreenW && py_ < kScreenH; }
    bool hit(const Element& e) const;
    void test_all();
    bool test_moved();

    World& world_;
    Prompt& prompt_;
    std::deque<PointerEvent> pending_;
    bool down_ = false;
    double px_ = -1, py_ = -1;
    std::vector<Element*> over_;  // elements the pointer was over at the last input phase, in layout order
    std::vector<Element*> under_, leaving_;  // this input phase's, kept to reuse their memory
    // Where over_ was found: the pointer, the camera and the world's build. While these
    // hold, only the elements that moved since (LayoutChanges) are tested again.
    bool tested_ = false;
    double tested_px_ = 0, tested_py_ = 0, tested_cx_ = 0, tested_cy_ = 0;
    unsigned long long tested_build_ = 0;
    struct Drawing {
        Element* e;
        int layer;
        bool over;  // its on_draw_over
    };
    void order_drawing();
    // An element that says how far its drawing reaches, all of it beside the camera's screen.
    bool beside_screen(const Element& e) const;
    std::vector<Drawing> drawing_, sorted_;  // the drawing phase's order, kept to reuse its memory
    std::vector<size_t> layer_starts_;
};

}  // namespace sb
