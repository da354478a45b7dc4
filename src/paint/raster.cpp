// raster.cpp: the painter: coverage from signed distances, source-over blending.
#include "paint/raster.hpp"

#include <algorithm>
#include <cmath>

namespace sb::art {
namespace {

double clamp01(double v) { return std::clamp(v, 0.0, 1.0); }

// std::hypot guards against overflow that world-unit distances never reach, at many
// times the cost; painting runs it for every pixel of every shape.
double len(double x, double y) { return std::sqrt(x * x + y * y); }

// Signed distance to a rounded rectangle (negative inside).
double rrect_dist(double px, double py, double x, double y, double w, double h, double r) {
    r = std::min({r, w / 2, h / 2});
    const double cx = x + w / 2, cy = y + h / 2;
    const double qx = std::fabs(px - cx) - (w / 2 - r), qy = std::fabs(py - cy) - (h / 2 - r);
    const double ox = std::max(qx, 0.0), oy = std::max(qy, 0.0);
    return len(ox, oy) + std::min(std::max(qx, qy), 0.0) - r;
}

}  // namespace

Raster::Raster(double w_units, double h_units, double scale)
    : wu_(w_units),
      hu_(h_units),
      w_(std::max(1, static_cast<int>(std::lround(w_units * scale)))),
      h_(std::max(1, static_cast<int>(std::lround(h_units * scale)))),
      scale_(scale),
      row0_(0),
      rows_(h_) {}

Raster::Raster(double w_units, double h_units, double scale, int row0, int rows) : Raster(w_units, h_units, scale) {
    row0_ = std::clamp(row0, 0, h_);
    rows_ = std::clamp(rows, 0, h_ - row0_);
}

void Raster::blend(size_t i, Colour c, float coverage) {
    const float a = c.a * coverage;
    if (a <= 0) return;
    float* p = &px_[i * 4];
    const float k = 1 - a;
    p[0] = c.r * a + p[0] * k;
    p[1] = c.g * a + p[1] * k;
    p[2] = c.b * a + p[2] * k;
    p[3] = a + p[3] * k;
}

// Visits the pixels whose centres lie in the world box, giving each the coverage of
// the shape (distance in world units -> one pixel of anti-aliasing) and its colour.
template <class Dist, class Paint>
void Raster::cover(double x0, double y0, double x1, double y1, Dist dist, Paint paint) {
    cover(x0, y0, x1, y1, dist, paint, 0, 0, 0, 0);
}

template <class Dist, class Paint>
void Raster::cover(double x0, double y0, double x1, double y1, Dist dist, Paint paint, double ix0, double iy0,
                   double ix1, double iy1) {
    // The pixels are made by the first shape: a picture of captions alone has none.
    if (px_.empty()) px_.assign(static_cast<size_t>(w_) * static_cast<size_t>(rows_) * 4, 0.0f);
    const int px0 = std::max(0, static_cast<int>(std::floor(x0 * scale_)) - 1);
    const int py0 = std::max(row0_, static_cast<int>(std::floor(y0 * scale_)) - 1);
    const int px1 = std::min(w_, static_cast<int>(std::ceil(x1 * scale_)) + 1);
    const int py1 = std::min(row0_ + rows_, static_cast<int>(std::ceil(y1 * scale_)) + 1);
    // Pixels whose centres lie a pixel or more inside the inner box are fully covered.
    const int qx0 = static_cast<int>(std::ceil(ix0 * scale_ + 0.5)), qx1 = static_cast<int>(std::floor(ix1 * scale_ - 1.5));
    const int qy0 = static_cast<int>(std::ceil(iy0 * scale_ + 0.5)), qy1 = static_cast<int>(std::floor(iy1 * scale_ - 1.5));
    for (int py = py0; py < py1; ++py) {
        const double wy = (py + 0.5) / scale_;
        const bool inner_row = py >= qy0 && py <= qy1 && qx0 <= qx1;
        const size_t row = static_cast<size_t>(py - row0_) * static_cast<size_t>(w_);
        for (int px = px0; px < px1; ++px) {
            const double wx = (px + 0.5) / scale_;
            if (inner_row && px >= qx0 && px <= qx1) {
                blend(row + static_cast<size_t>(px), paint(wx, wy, -1.0), 1.0f);
                continue;
            }
            const double d = dist(wx, wy);
            const auto cov = static_cast<float>(clamp01(0.5 - d * scale_));
            if (cov > 0) blend(row + static_cast<size_t>(px), paint(wx, wy, d), cov);
        }
    }
}

void Raster::rect_gradient(double x, double y, double w, double h, Colour top, Colour bottom) {
    rrect_gradient(x, y, w, h, 0, top, bottom);
}

void Raster::rrect(double x, double y, double w, double h, double r, Colour c) {
    rrect_gradient(x, y, w, h, r, c, c);
}

void Raster::rrect_gradient(double x, double y, double w, double h, double r, Colour top, Colour bottom) {
    // Inside the straight part of the outline every pixel is covered.
    const double rr = std::min({std::max(r, 0.0), w / 2, h / 2});
    cover(
        x, y, x + w, y + h, [&](double px, double py) { return rrect_dist(px, py, x, y, w, h, r); },
        [&](double, double py, double) { return mix(top, bottom, clamp01((py - y) / h)); }, x + rr, y, x + w - rr,
        y + h);
}

void Raster::rrect_stroke(double x, double y, double w, double h, double r, double width, Colour c) {
    // The outline sits inside the rectangle, so it never spills past the image edge.
    const double half = width / 2;
    cover(
        x, y, x + w, y + h,
        [&](double px, double py) {
            return std::fabs(rrect_dist(px, py, x + half, y + half, w - width, h - width, r - half)) - half;
        },
        [&](double, double, double) { return c; });
}

void Raster::glow(double x, double y, double w, double h, double r, double spread, Colour c, bool hollow) {
    const auto dist = [&](double px, double py) { return rrect_dist(px, py, x, y, w, h, r) - spread; };
    const auto paint = [&](double, double, double d) {
        // d is the shape's own distance, spread out; inner pixels get -1.
        const double t = 1 - clamp01(std::max(0.0, d + spread) / spread);
        return with_alpha(c, c.a * static_cast<float>(t * t * t));
    };
    if (!hollow) {
        cover(x - spread, y - spread, x + w + spread, y + h + spread, dist, paint);
        return;
    }
    // Pixels inside the straight parts are told apart by the inner box and left clear.
    const double rr = std::min({std::max(r, 0.0), w / 2, h / 2});
    cover(
        x - spread, y - spread, x + w + spread, y + h + spread, dist,
        [&](double px, double py, double d) { return d == -1.0 ? Colour{0, 0, 0, 0} : paint(px, py, d); }, x + rr,
        y + rr, x + w - rr, y + h - rr);
}

void Raster::circle(double cx, double cy, double radius, Colour c) {
    cover(
        cx - radius, cy - radius, cx + radius, cy + radius,
        [&](double px, double py) { return len(px - cx, py - cy) - radius; },
        [&](double, double, double) { return c; });
}

void Raster::line(double x0, double y0, double x1, double y1, double width, Colour c) {
    const double half = width / 2;
    const double dx = x1 - x0, dy = y1 - y0, len2 = dx * dx + dy * dy;
    cover(
        std::min(x0, x1) - half, std::min(y0, y1) - half, std::max(x0, x1) + half, std::max(y0, y1) + half,
        [&](double px, double py) {
            const double t = len2 > 0 ? clamp01(((px - x0) * dx + (py - y0) * dy) / len2) : 0;
            return len(px - (x0 + t * dx), py - (y0 + t * dy)) - half;
        },
        [&](double, double, double) { return c; });
}

void Raster::polygon(const std::vector<std::pair<double, double>>& pts, Colour c) {
    if (pts.size() < 3) return;
    double x0 = pts[0].first, x1 = x0, y0 = pts[0].second, y1 = y0;
    double area = 0;
    for (size_t i = 0; i < pts.size(); ++i) {
        const auto& [ax, ay] = pts[i];
        const auto& [bx, by] = pts[(i + 1) % pts.size()];
        area += ax * by - bx * ay;
        x0 = std::min(x0, ax), x1 = std::max(x1, ax), y0 = std::min(y0, ay), y1 = std::max(y1, ay);
    }
    const double sign = area > 0 ? 1 : -1;
    cover(
        x0, y0, x1, y1,
        [&](double px, double py) {
            // The largest distance outside any edge line: exact enough for a pixel of AA.
            double d = -1e9;
            for (size_t i = 0; i < pts.size(); ++i) {
                const auto& [ax, ay] = pts[i];
                const auto& [bx, by] = pts[(i + 1) % pts.size()];
                const double ex = bx - ax, ey = by - ay, el = len(ex, ey);
                d = std::max(d, sign * ((px - ax) * ey - (py - ay) * ex) / el);
            }
            return d;
        },
        [&](double, double, double) { return c; });
}

Picture Raster::finish(std::vector<Caption> captions) const {
    Picture p;
    p.w = w_;
    p.h = rows_;
    p.scale = scale_;
    p.captions = std::move(captions);
    p.rgba.resize(px_.size());  // none when nothing was painted: all transparent
    // Rounds half up, as lround does for these non-negative values, without its call.
    const auto byte = [](float v) { return static_cast<uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
    for (size_t i = 0; i < px_.size(); i += 4) {
        const float a = px_[i + 3];
        // Most of a picture is empty or solid: those pixels skip the division.
        if (a <= 0) continue;  // resize() left them 0
        const float inv = a >= 1 ? 1 : 1 / a;
        for (size_t k = 0; k < 3; ++k) p.rgba[i + k] = byte(px_[i + k] * inv);
        p.rgba[i + 3] = byte(a);
    }
    return p;
}

}  // namespace sb::art
