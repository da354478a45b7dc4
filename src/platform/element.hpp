// element.hpp: one on-screen object of a named kind. Handlers are virtual with empty
// defaults; a kind reacts only to what it overrides. Elements never delete each other:
// destroy() marks an element dead and the world sweeps it after the current phase,
// so a handler never runs on a destroyed element.
#pragma once

#include <array>
#include <iosfwd>
#include <string>
#include <utility>
#include <vector>

namespace sb {

class Canvas;
class Element;
class World;
struct ImageInfo;

// What changed in a world's layout since its engine last looked: the elements whose touch
// area may have moved (each listed once), and whether any element died. Kept by the
// world, filled in by its elements, so that a pointer resting on the screen is tested
// again only against what moved.
struct LayoutChanges {
    std::vector<Element*> moved;
    bool died = false;
    // Counts every element added or destroyed, and every build: a lookup by kind made at
    // one count holds while it stands (World::KindCache).
    unsigned long long kinds = 0;
    // No timer of the world is due before this frame: the timer phase of an earlier
    // frame has nothing to look at.
    long long next_due = -1;  // -1: none is running
    void timer_set(long long due) {
        if (due >= 0 && (next_due < 0 || due < next_due)) next_due = due;
    }
};

// A coordinate of an element: a number that tells its world when it really changes.
// Not copyable (a copy would report on an element it does not belong to): read it as a
// double.
class Coord {
public:
    Coord(Element& owner, double v) : v_(v), owner_(&owner) {}
    Coord(const Coord&) = delete;
    Coord& operator=(const Coord& other) { return *this = other.v_; }
    inline Coord& operator=(double v);
    Coord& operator+=(double d) { return *this = v_ + d; }
    Coord& operator-=(double d) { return *this = v_ - d; }
    operator double() const { return v_; }

private:
    double v_;
    Element* owner_;
};

// The name of an image an element wears (or takes its touch area from), with that
// image's size and origin kept beside it once looked up: a touch area costs no lookup by
// name. Read it as a std::string; assigning a new name tells the world.
class ImageName {
public:
    ImageName(Element& owner, std::string name) : name_(std::move(name)), owner_(&owner) {}
    ImageName(const ImageName&) = delete;
    ImageName& operator=(const ImageName& other) { return *this = other.name_; }
    inline ImageName& operator=(std::string name);
    ImageName& operator=(const char* name) { return *this = std::string(name); }
    operator const std::string&() const { return name_; }
    const std::string& str() const { return name_; }
    bool empty() const { return name_.empty(); }
    void clear() { *this = std::string(); }
    bool operator==(const std::string& other) const { return name_ == other; }
    bool operator==(const char* other) const { return name_ == other; }
    friend std::string operator+(const ImageName& a, const std::string& b) { return a.name_ + b; }
    friend std::string operator+(const ImageName& a, const char* b) { return a.name_ + b; }
    friend std::string operator+(const std::string& a, const ImageName& b) { return a + b.name_; }
    friend std::string operator+(const char* a, const ImageName& b) { return a + b.name_; }
    friend std::ostream& operator<<(std::ostream& os, const ImageName& n);

private:
    friend class World;
    std::string name_;
    Element* owner_;
    mutable const ImageInfo* info_ = nullptr;  // valid while known_
    mutable bool known_ = false;
};

// Named numbers an element keeps of its own (`reset`, `hold`, `msg`), for traces.
using Vars = std::vector<std::pair<std::string, double>>;

class Element {
public:
    static constexpr int kTimers = 6;

    Element(std::string kind, double x0, double y0, std::string image0 = {})
        : x(*this, x0), y(*this, y0), xstart(x0), ystart(y0), image(*this, std::move(image0)), area(*this, {}),
          kind_(std::move(kind)) {}
    virtual ~Element() = default;
    Element(const Element&) = delete;
    Element& operator=(const Element&) = delete;

    const std::string& kind() const { return kind_; }
    bool dead() const { return dead_; }
    void destroy() {
        dead_ = true;
        if (changes_) {
            changes_->died = true;
            ++changes_->kinds;
        }
    }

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
    // A control a finger presses (a pad, a button, a slot): a host may show a press on
    // its touch area before the element's own frame takes it. A look only, which input
    // never consults.
    virtual bool pressable() const { return false; }
    // Drawn above the elements of lower layers, in layout order within its own; a look
    // only, which input never consults (it reaches every element under the pointer).
    virtual int draw_layer() const { return 0; }
    // A second part of the look, drawn with the elements of its own layer: what must stay
    // readable over the layers between (a label that a moving line crosses). -1: none.
    virtual int over_layer() const { return -1; }
    virtual void on_draw_over(Canvas& /*c*/) {}
    // How far left or right of its touch area anything its drawing handlers draw can
    // reach, in world units, for an element whose drawing handlers change nothing (not
    // even a look of its own that counts frames); negative: not known, always drawn.
    // A canvas that shows only the camera's screen is spared the elements wholly beside
    // it (the other screens'), which would otherwise build every label in every frame.
    virtual double draw_reach() const { return -1; }

    // How the help lists an element a script can tap or hold: the camera views it stands
    // on (bit i: the world's view i) and a few words on what it does. Scenery, overlays
    // and what has no touch area say nothing (views 0) and are not listed.
    struct HelpEntry {
        unsigned views = 0;
        std::string remark;
    };
    virtual HelpEntry help() const { return {}; }

    Coord x, y;
    double xstart, ystart;  // start position: where the layout put it
    double speed = 0;       // along x, applied in the motion phase
    ImageName image;
    // The image whose rectangle is the touch area, when it is not the image's own (a
    // small button that wears an image other elements wear larger); empty: the image.
    ImageName area;
    double opacity = 1;

private:
    friend class World;
    friend class Engine;
    friend class Coord;
    friend class ImageName;
    // Its touch area may have changed: listed in the world's changes once.
    void moved() {
        if (changes_ && !listed_) list_moved();
    }
    void list_moved();
    std::string kind_;
    bool dead_ = false;
    bool listed_ = false;              // in changes_->moved
    bool over_ = false;                // under the pointer at its engine's last input phase
    unsigned long long order_ = 0;     // place in the layout order, counted by the world
    World* world_ = nullptr;           // set when added; lets timers see the frame counter
    LayoutChanges* changes_ = nullptr;  // the world's, set when added
    std::array<long long, kTimers> due_{-1, -1, -1, -1, -1, -1};  // frame at which each fires
};

Coord& Coord::operator=(double v) {
    // Only a real change counts: the motion phase adds 0 to every still element.
    if (v != v_) owner_->moved();
    v_ = v;
    return *this;
}

ImageName& ImageName::operator=(std::string name) {
    if (name != name_) {
        name_ = std::move(name);
        known_ = false;
        owner_->moved();
    }
    return *this;
}

}  // namespace sb
