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
    // most one button change (press or release); a later one waits for the next
    // frame, so a press and a release that arrive together are both seen.
    void queue(const PointerEvent& ev) { pending_.push_back(ev); }
    bool input_pending() const { return !pending_.empty(); }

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
    std::vector<Element*> under_pointer() const;

    World& world_;
    Prompt& prompt_;
    std::deque<PointerEvent> pending_;
    bool down_ = false;
    double px_ = -1, py_ = -1;
    std::vector<Element*> over_;  // elements the pointer was over at the last input phase
    struct Drawing {
        Element* e;
        int layer;
        bool over;  // its on_draw_over
    };
    std::vector<Drawing> drawing_;  // the drawing phase's order, kept to reuse its memory
};

}  // namespace sb
