// raster.hpp: the app's painter, with no picture of its own. A small deterministic
// software painter (anti-aliased shapes from signed distances, source-over blending)
// fills an RGBA buffer at any pixels-per-world-unit scale, so pictures stay crisp on
// dense displays; texts on pictures are captions for a backend with fonts to add.
// Limits: convex shapes only; no text rendering here.
#pragma once

#include <utility>
#include <vector>

#include "platform/picture.hpp"

namespace sb::art {

using Colour = Rgba;
using sb::hex;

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
    // Only the rows [row0, row0 + rows) of that picture (clipped to it): each pixel gets the
    // same value as in the whole picture, so a large picture can be painted a band at a time.
    Raster(double w_units, double h_units, double scale, int row0, int rows);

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

    // The picture, or the band's rows of it (h the band's height).
    Picture finish(std::vector<Caption> captions = {}) const;
    // The whole picture's size, whatever the band.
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
    int row0_, rows_;        // the band painted: all rows unless told
    std::vector<float> px_;  // premultiplied RGBA, the band's rows
};

}  // namespace sb::art
