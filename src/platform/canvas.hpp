// canvas.hpp: what an element may draw. Coordinates are world units; the canvas
// subtracts the camera it was given at the start of the frame's drawing phase.
#pragma once

#include <string>

namespace sb {

// font 0, font 1, font15, and a small face for the units under readouts and the notes.
enum class Font { f0, f1, f15, small };
enum class Colour { black, white };
enum class Align { left, centre };

// The em size of each face in world units, the same for every backend that draws texts.
// None is below 24: 12 CSS px on a phone that shows the 720-unit world in 360.
constexpr double font_em(Font f) {
    switch (f) {
        case Font::f0: return 28;
        case Font::f1: return 24;
        case Font::f15: return 24;
        case Font::small: return 24;
    }
    return 22;
}

struct TextStyle {
    Font font = Font::f1;
    Colour colour = Colour::white;
    Align align = Align::centre;
};

class Canvas {
public:
    virtual ~Canvas() = default;
    virtual void begin(double camera_x, double camera_y) = 0;
    // The image of that name with its origin at (x, y), at opacity 0..1.
    virtual void image(const std::string& name, double x, double y, double opacity) = 0;
    // A text, always fully opaque. y is its top edge; x its left edge or centre.
    // '\n' in the text is a line break; callers decide where '#' becomes one.
    virtual void text(const TextStyle& style, double x, double y, const std::string& text) = 0;
    virtual void end() = 0;
    // False for a canvas that keeps nothing of what is drawn: the engine then skips the
    // drawing phase, whose handlers change nothing but what is drawn.
    virtual bool draws() const { return true; }
    // True for a canvas that shows nothing outside the camera's screen (what is drawn
    // wholly beside it is dropped): the engine then skips the drawing of an element that
    // says how far its drawing reaches, when all of it would fall beside the screen.
    // False for one that keeps every call, as a trace's texts do.
    virtual bool culls() const { return false; }
};

// Swallows everything; for runs that draw nothing.
class NullCanvas final : public Canvas {
public:
    bool draws() const override { return false; }
    void begin(double, double) override {}
    void image(const std::string&, double, double, double) override {}
    void text(const TextStyle&, double, double, const std::string&) override {}
    void end() override {}
};

}  // namespace sb
