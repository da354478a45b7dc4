// art.hpp: the app's pictures, painted by code. A small deterministic software
// painter (anti-aliased shapes from signed distances, source-over blending) fills an
// RGBA buffer at any pixels-per-world-unit scale, so pictures stay crisp on dense
// displays; texts on pictures are listed as captions for a backend with fonts to add.
// The table of images (image_defs) names each image once with its size and painter.
// Limits: convex shapes only; no text rendering here.
#pragma once

#include <string>
#include <vector>

#include <functional>

#include "platform/images.hpp"

namespace sb::art {

using Colour = Rgba;
using sb::hex;

// One palette for the whole app.
namespace theme {
// Every screen's background, one flat shade to its edges: the letterbox bars around a
// screen of another shape wear the same, so the bars do not show as bars.
constexpr Colour kBg = hex(0x10131F);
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

// a + (b - a) t, alpha included.
constexpr Colour mix(Colour a, Colour b, double t) {
    const auto f = static_cast<float>(t);
    return Colour{a.r + (b.r - a.r) * f, a.g + (b.g - a.g) * f, a.b + (b.b - a.b) * f, a.a + (b.a - a.a) * f};
}
constexpr Colour with_alpha(Colour c, float a) { return Colour{c.r, c.g, c.b, a}; }

// Paints into a premultiplied float buffer; world units in, pixels out.
class Raster {
public:
    Raster(double w_units, double h_units, double scale);

    void rect_gradient(double x, double y, double w, double h, Colour top, Colour bottom);
    void rrect(double x, double y, double w, double h, double r, Colour c);
    void rrect_gradient(double x, double y, double w, double h, double r, Colour top, Colour bottom);
    void rrect_stroke(double x, double y, double w, double h, double r, double width, Colour c);
    // A soft halo that fades to nothing `spread` units outside the rounded rectangle.
    // `hollow` leaves the inside of the rectangle untouched, for a halo that an opaque
    // shape of the same outline covers anyway: a large card then costs only its rim.
    void glow(double x, double y, double w, double h, double r, double spread, Colour c, bool hollow = false);
    void circle(double cx, double cy, double radius, Colour c);
    void line(double x0, double y0, double x1, double y1, double width, Colour c);
    // A convex polygon, points in either winding.
    void polygon(const std::vector<std::pair<double, double>>& pts, Colour c);

    Picture finish(std::vector<Caption> captions = {}) const;
    int width() const { return w_; }
    double w_units() const { return wu_; }
    double h_units() const { return hu_; }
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
    double wu_, hu_;
    int w_, h_;
    double scale_;
    std::vector<float> px_;  // premultiplied RGBA
};

// One image of the app: its name, its size and origin, and the painter that fills a
// raster of that size (none for a touch area only, or a solid image).
struct ImageDef {
    using Paint = std::function<void(Raster&, std::vector<Caption>&)>;
    std::string name;
    ImageInfo info;
    Paint paint;
};

// The preset buttons' images (art_presets.cpp), added to the table in their order.
void add_preset_images(std::vector<ImageDef>& defs);
// The save slots' cards, dots, hold bar and bubbles (art_slots.cpp).
void add_slot_images(std::vector<ImageDef>& defs);

// UNDO, the share button and the message backing (art_tools.cpp).
void add_tool_images(std::vector<ImageDef>& defs);

// Every image of the app, in a fixed order: the one table of names, sizes and painters.
const std::vector<ImageDef>& image_defs();
// Appends the promotion buttons' and the advertising stand-in's images (art_ads.cpp).
void add_ad_images(std::vector<ImageDef>& defs);
// The image's picture at `scale` pixels per world unit; empty when it has no painter.
Picture paint(const ImageDef& def, double scale);

}  // namespace sb::art
