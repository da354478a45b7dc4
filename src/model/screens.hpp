// screens.hpp: what a screen of main_r is, as its folder gives it to the list of worlds
// (shell/layout.cpp): its name and help bit, its left edge in the world, its backdrop,
// its builder, its pictures, and its ways in from the first screen and back to it. A
// screen's bit is 1 << its place in that list, which is the order of the world's camera
// views (0 the sequencer, 1 the sounds, 2 the saves); an element names the screens it
// stands on with these bits (Element::help).
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "model/context.hpp"
#include "model/places.hpp"
#include "platform/canvas.hpp"

namespace sb {

namespace art {
struct ImageDef;
}

namespace screens {

// A text a way's button draws itself, at a place on the screen it stands on (from that
// screen's left edge).
struct Label {
    Font font = Font::f0;
    double x = 0, y = 0;
    const char* text = nullptr;  // none
};

// A button that moves the camera to a screen: its element kind, its image, its place
// (from its screen's left edge) and the help's few words.
struct Way {
    const char* kind = nullptr;  // none
    const char* image = nullptr;
    layout::Rect place;
    const char* help = "";
    Label labels[2];
};

using Build = void (*)(Context&, World&);
using AddImages = void (*)(std::vector<art::ImageDef>&);
// What other folders put on a screen, which its builder places where they stand in its
// layout order.
using Others = std::function<void()>;

struct Screen {
    unsigned bit;
    const char* name;  // as the help names it
    double origin;     // its left edge in the world: the camera's x while it shows
    Build backdrop;    // laid out before any screen's elements: everything stands on it
    void (*build)(Context&, World&, const Others&);
    AddImages images;  // its pictures, in the app's image table
    Way in;            // on the first screen: the way to this one (none for the first)
    Way back;          // on this screen, before its other elements: the way to the first
};

// A screen's plain backdrop, its picture at the screen's left edge.
class ScreenBackground final : public AppElement {
public:
    ScreenBackground(Context& c, std::string kind, std::string image, double origin)
        : AppElement(c, std::move(kind), 0, 0, std::move(image)), origin_(origin) {}
    void on_create() override {
        x = origin_;
        y = 0;
    }

private:
    double origin_;
};

}  // namespace screens

}  // namespace sb
