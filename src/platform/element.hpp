// element.hpp: one on-screen object of a named kind. Handlers are virtual with empty
// defaults; a kind reacts only to what it overrides. Elements never delete each other:
// destroy() marks an element dead and the world sweeps it after the current phase,
// so a handler never runs on a destroyed element.
#pragma once

#include <array>
#include <string>
#include <utility>
#include <vector>

namespace sb {

class Canvas;
class World;

// Named numbers an element keeps of its own (`reset`, `hold`, `msg`), for traces.
using Vars = std::vector<std::pair<std::string, double>>;

class Element {
public:
    static constexpr int kTimers = 6;

    Element(std::string kind, double x0, double y0, std::string image0 = {})
        : x(x0), y(y0), xstart(x0), ystart(y0), image(std::move(image0)), kind_(std::move(kind)) {}
    virtual ~Element() = default;
    Element(const Element&) = delete;
    Element& operator=(const Element&) = delete;

    const std::string& kind() const { return kind_; }
    bool dead() const { return dead_; }
    void destroy() { dead_ = true; }

    // Timers count frames: set to k, the handler runs k frames later (k = 1: next
    // frame), whichever phase sets it. Setting a running timer starts it over;
    // k <= 0 makes it idle.
    void set_timer(int i, long long k);
    bool timer_running(int i) const { return due_[static_cast<size_t>(i)] >= 0; }
    // Frames left, or -1 when idle.
    long long timer_left(int i) const;

    // Handlers.
    virtual void on_create() {}
    virtual void on_timer(int /*i*/) {}
    virtual void on_press() {}
    virtual void on_hold() {}
    virtual void on_release() {}
    virtual void on_leave() {}
    virtual void on_update() {}
    virtual void on_draw(Canvas& c);  // default: the image at the element's opacity
    virtual void on_prompt(int /*id*/, bool /*ok*/, const std::string& /*text*/) {}
    virtual Vars vars() const { return {}; }
    // Drawn above the elements of lower layers, in layout order within its own; a look
    // only, which input never consults (it reaches every element under the pointer).
    virtual int draw_layer() const { return 0; }
    // A second part of the look, drawn with the elements of its own layer: what must stay
    // readable over the layers between (a label that a moving line crosses). -1: none.
    virtual int over_layer() const { return -1; }
    virtual void on_draw_over(Canvas& /*c*/) {}

    double x, y;
    double xstart, ystart;  // start position: where the layout put it
    double speed = 0;       // along x, applied in the motion phase
    std::string image;
    // The image whose rectangle is the touch area, when it is not the image's own (a
    // small button that wears an image other elements wear larger); empty: the image.
    std::string area;
    double opacity = 1;

private:
    friend class World;
    friend class Engine;
    std::string kind_;
    bool dead_ = false;
    World* world_ = nullptr;           // set when added; lets timers see the frame counter
    std::array<long long, kTimers> due_{-1, -1, -1, -1, -1, -1};  // frame at which each fires
};

}  // namespace sb
