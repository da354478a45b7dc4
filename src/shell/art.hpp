// art.hpp: the app's pictures, painted by code. A small deterministic software
// painter (anti-aliased shapes from signed distances, source-over blending) fills an
// RGBA buffer at any pixels-per-world-unit scale, so pictures stay crisp on dense
// displays; texts on pictures are listed as captions for a backend with fonts to add.
// Limits: convex shapes only; no text rendering here.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/canvas.hpp"

namespace sb::art {

struct Colour {
    float r = 0, g = 0, b = 0, a = 1;  // straight alpha, 0..1
};
constexpr Colour hex(uint32_t rgb, float a = 1) {
    return Colour{static_cast<float>((rgb >> 16) & 0xFF) / 255.0f, static_cast<float>((rgb >> 8) & 0xFF) / 255.0f,
                  static_cast<float>(rgb & 0xFF) / 255.0f, a};
}

// One palette for the whole app.
namespace theme {
constexpr Colour kBgTop = hex(0x0C0F17), kBgBottom = hex(0x131828);
constexpr Colour kPanel = hex(0x171C2A), kPanelEdge = hex(0x2C3447);
constexpr Colour kInset = hex(0x0E121C);
constexpr Colour kInk = hex(0xE9EDF5), kInkDim = hex(0x8A93A8);
constexpr Colour kAccent = hex(0x7B6CFF), kAccentLight = hex(0xB3A9FF);
constexpr Colour kTrack[3] = {hex(0xFF5C8A), hex(0x33C6F4), hex(0x8BE05A)};
constexpr Colour kWarning = hex(0xFFB23F);
constexpr Colour kTag = hex(0xC9D0DE);
constexpr double kRadius = 12;  // world units, every rounded corner
constexpr double kStroke = 2;   // world units, every outline
}  // namespace theme

// A text to put on a picture: picture-local world units, y is the top edge.
struct Caption {
    std::string text;
    Font font = Font::f1;
    double size = 20;  // em height, world units
    double x = 0, y = 0;
    Align align = Align::centre;
    Colour colour;
};

struct Picture {
    int w = 0, h = 0;             // pixels
    double scale = 1;             // pixels per world unit
    std::vector<uint8_t> rgba;    // straight-alpha RGBA, row by row
    std::vector<Caption> captions;
};

// Paints into a premultiplied float buffer; world units in, pixels out.
class Raster {
public:
    Raster(double w_units, double h_units, double scale);

    void rect_gradient(double x, double y, double w, double h, Colour top, Colour bottom);
    void rrect(double x, double y, double w, double h, double r, Colour c);
    void rrect_gradient(double x, double y, double w, double h, double r, Colour top, Colour bottom);
    void rrect_stroke(double x, double y, double w, double h, double r, double width, Colour c);
    // A soft halo that fades to nothing `spread` units outside the rounded rectangle.
    void glow(double x, double y, double w, double h, double r, double spread, Colour c);
    void circle(double cx, double cy, double radius, Colour c);
    void line(double x0, double y0, double x1, double y1, double width, Colour c);
    // A convex polygon, points in either winding.
    void polygon(const std::vector<std::pair<double, double>>& pts, Colour c);

    Picture finish(std::vector<Caption> captions = {}) const;
    int width() const { return w_; }
    int height() const { return h_; }

private:
    template <class Dist, class Paint>
    void cover(double x0, double y0, double x1, double y1, Dist dist, Paint paint);
    // The same, told a box (world units) that the shape covers completely at least one
    // pixel in from its edge: its pixels skip the distance test.
    template <class Dist, class Paint>
    void cover(double x0, double y0, double x1, double y1, Dist dist, Paint paint, double ix0, double iy0,
               double ix1, double iy1);
    void blend(size_t i, Colour c, float coverage);
    int w_, h_;
    double scale_;
    std::vector<float> px_;  // premultiplied RGBA
};

// The picture of a named image (see shell/images.cpp) at `scale` pixels per world
// unit; an empty picture for a name without art (touch areas such as pad_reset).
Picture paint_image(const std::string& name, double scale);

}  // namespace sb::art
