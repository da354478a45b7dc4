#include "shell/art.hpp"

#include <algorithm>
#include <cmath>

#include "shell/images.hpp"
#include "shell/layout.hpp"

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

Colour mix(Colour a, Colour b, double t) {
    const auto f = static_cast<float>(t);
    return Colour{a.r + (b.r - a.r) * f, a.g + (b.g - a.g) * f, a.b + (b.b - a.b) * f, a.a + (b.a - a.a) * f};
}

Colour with_alpha(Colour c, float a) { return Colour{c.r, c.g, c.b, a}; }

}  // namespace

Raster::Raster(double w_units, double h_units, double scale)
    : w_(std::max(1, static_cast<int>(std::lround(w_units * scale)))),
      h_(std::max(1, static_cast<int>(std::lround(h_units * scale)))),
      scale_(scale),
      px_(static_cast<size_t>(w_) * static_cast<size_t>(h_) * 4, 0.0f) {}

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
    const int px0 = std::max(0, static_cast<int>(std::floor(x0 * scale_)) - 1);
    const int py0 = std::max(0, static_cast<int>(std::floor(y0 * scale_)) - 1);
    const int px1 = std::min(w_, static_cast<int>(std::ceil(x1 * scale_)) + 1);
    const int py1 = std::min(h_, static_cast<int>(std::ceil(y1 * scale_)) + 1);
    // Pixels whose centres lie a pixel or more inside the inner box are fully covered.
    const int qx0 = static_cast<int>(std::ceil(ix0 * scale_ + 0.5)), qx1 = static_cast<int>(std::floor(ix1 * scale_ - 1.5));
    const int qy0 = static_cast<int>(std::ceil(iy0 * scale_ + 0.5)), qy1 = static_cast<int>(std::floor(iy1 * scale_ - 1.5));
    for (int py = py0; py < py1; ++py) {
        const double wy = (py + 0.5) / scale_;
        const bool inner_row = py >= qy0 && py <= qy1 && qx0 <= qx1;
        const size_t row = static_cast<size_t>(py) * static_cast<size_t>(w_);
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

void Raster::glow(double x, double y, double w, double h, double r, double spread, Colour c) {
    cover(
        x - spread, y - spread, x + w + spread, y + h + spread,
        [&](double px, double py) { return std::max(rrect_dist(px, py, x, y, w, h, r) - spread, -1.0); },
        [&](double px, double py, double) {
            const double d = std::max(0.0, rrect_dist(px, py, x, y, w, h, r));
            const double t = 1 - clamp01(d / spread);
            return with_alpha(c, c.a * static_cast<float>(t * t * t));
        });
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
    p.h = h_;
    p.scale = scale_;
    p.captions = std::move(captions);
    p.rgba.resize(px_.size());
    // Rounds half up, as lround does for these non-negative values, without its call.
    const auto byte = [](float v) { return static_cast<uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
    for (size_t i = 0; i < px_.size(); i += 4) {
        const float a = px_[i + 3];
        const float inv = a > 0 ? 1 / a : 0;
        for (size_t k = 0; k < 3; ++k) p.rgba[i + k] = byte(px_[i + k] * inv);
        p.rgba[i + 3] = byte(a);
    }
    return p;
}

namespace {

using namespace theme;
constexpr double kHintW = 900, kHintH = 24;

Caption caption(std::string text, Font font, double size, double x, double y, Colour c,
                Align align = Align::centre) {
    return Caption{std::move(text), font, size, x, y, align, c};
}

void minus_sign(Raster& r, double cx, double cy, double half, double width, Colour c) {
    r.line(cx - half, cy, cx + half, cy, width, c);
}

void plus_sign(Raster& r, double cx, double cy, double half, double width, Colour c) {
    r.line(cx - half, cy, cx + half, cy, width, c);
    r.line(cx, cy - half, cx, cy + half, width, c);
}

void arrow(Raster& r, double cx, double cy, double half, bool left, Colour c) {
    const double d = left ? -1 : 1;
    r.polygon({{cx + d * half, cy}, {cx - d * half * 0.7, cy - half}, {cx - d * half * 0.7, cy + half}}, c);
}

// A control pad at rest: a frame with its symbol, so the invisible control is found.
void rest_pad(Raster& r, double cx, double cy, char symbol) {
    r.rrect_gradient(cx - 32, cy - 32, 64, 64, kRadius, hex(0x222939), hex(0x1A2030));
    r.rrect_stroke(cx - 32, cy - 32, 64, 64, kRadius, kStroke, hex(0x3A4460));
    const Colour ink = kInk;
    if (symbol == '-') minus_sign(r, cx, cy, 13, 5, ink);
    if (symbol == '+') plus_sign(r, cx, cy, 13, 5, ink);
    if (symbol == '<') arrow(r, cx, cy, 12, true, ink);
    if (symbol == '>') arrow(r, cx, cy, 12, false, ink);
}

// A group of two pads around a readout well, captioned underneath.
void group(Raster& r, std::vector<Caption>& caps, double x0, double x1, double left_x, char left_sym,
           double right_x, char right_sym, const std::string& title) {
    r.rrect_gradient(x0, 24, x1 - x0, 120, kRadius, hex(0x1A2030), hex(0x151A27));
    r.rrect_stroke(x0, 24, x1 - x0, 120, kRadius, kStroke, kPanelEdge);
    const double mid = (left_x + right_x) / 2;
    // Wide enough for a four-digit readout with its sign, such as -1040.
    r.rrect(mid - 44, 48, 88, 46, kRadius, kInset);
    r.rrect_stroke(mid - 44, 48, 88, 46, kRadius, kStroke, hex(0x262E40));
    rest_pad(r, left_x, 78, left_sym);
    rest_pad(r, right_x, 78, right_sym);
    caps.push_back(caption(title, Font::f0, 15, mid, 119, kInkDim));
}

Picture splash(double s) {
    Raster r(kScreenW, kScreenH, s);
    r.rect_gradient(0, 0, kScreenW, kScreenH, hex(0x0B0E16), hex(0x171B30));
    r.glow(440, 300, 400, 10, 5, 260, with_alpha(kAccent, 0.22f));
    // A small step grid as the emblem: a rhythm already running.
    const int lit[3][10] = {{1, 0, 0, 0, 1, 0, 0, 0, 1, 0}, {0, 0, 1, 0, 0, 0, 1, 0, 0, 1}, {1, 1, 0, 1, 0, 1, 1, 0, 1, 0}};
    const double cell = 44, gap = 12, gx = (kScreenW - (10 * cell + 9 * gap)) / 2, gy = 400;
    for (int t = 0; t < 3; ++t) {
        for (int i = 0; i < 10; ++i) {
            const double x = gx + i * (cell + gap), y = gy + t * (cell + gap);
            if (lit[t][i]) {
                r.glow(x, y, cell, cell, 8, 14, with_alpha(kTrack[t], 0.45f));
                r.rrect_gradient(x, y, cell, cell, 8, mix(kTrack[t], hex(0xFFFFFF), 0.35), kTrack[t]);
            } else {
                r.rrect(x, y, cell, cell, 8, hex(0x1C2233));
                r.rrect_stroke(x, y, cell, cell, 8, kStroke, with_alpha(kTrack[t], 0.35f));
            }
        }
    }
    const double px = gx + 4 * (cell + gap) + cell / 2;
    r.glow(px - 2, gy - 18, 4, 3 * cell + 2 * gap + 36, 2, 14, with_alpha(hex(0xFFFFFF), 0.5f));
    r.rrect(px - 2, gy - 18, 4, 3 * cell + 2 * gap + 36, 2, hex(0xFFFFFF));
    std::vector<Caption> caps;
    caps.push_back(caption("stepbeat", Font::f0, 112, kScreenW / 2, 150, kInk));
    caps.push_back(caption("three tracks \xC2\xB7 ten steps \xC2\xB7 fifty sounds", Font::f1, 30, kScreenW / 2, 300,
                           kAccentLight));
    return r.finish(std::move(caps));
}

Picture seq_bg(double s) {
    using namespace layout;
    Raster r(kScreenW, kScreenH, s);
    r.rect_gradient(0, 0, kScreenW, kScreenH, kBgTop, kBgBottom);
    std::vector<Caption> caps;

    // Play/pause place: still reads as a button while its image is hidden.
    r.rrect(15, 78, 180, 64, kRadius, hex(0x1A1F33));
    r.rrect_stroke(15, 78, 180, 64, kRadius, kStroke, with_alpha(kAccent, 0.85f));
    caps.push_back(caption("stepbeat", Font::f0, 22, 105, 30, kInk));

    // Hold-to-reset: a light pad, since its countdown is drawn in black.
    r.glow(280, 32, 150, 92, kRadius, 10, with_alpha(kWarning, 0.18f));
    r.rrect_gradient(280, 32, 150, 92, kRadius, hex(0xECEFF5), hex(0xC4CBD9));
    r.rrect_stroke(280, 32, 150, 92, kRadius, kStroke, hex(0xFFFFFF, 0.6f));
    r.rrect(296, 92, 118, 22, 6, with_alpha(kWarning, 0.9f));
    caps.push_back(caption("HOLD TO RESET", Font::f0, 13, 355, 96, hex(0x1A1400)));

    group(r, caps, 440, 680, 482, '-', 638, '+', "LENGTH");
    group(r, caps, 710, 950, 752, '<', 908, '>', "NUDGE / POSITION");
    group(r, caps, 990, 1230, 1032, '-', 1188, '+', "TEMPO");

    // One lane per track behind its row of cells, in the track's colour.
    for (int t = 0; t < 3; ++t) {
        const double cy = kRowY[t];
        r.rrect_gradient(2, cy - 64, kScreenW - 4, 128, kRadius, with_alpha(kTrack[t], 0.16f),
                         with_alpha(kTrack[t], 0.07f));
        r.rrect_stroke(2, cy - 64, kScreenW - 4, 128, kRadius, kStroke, with_alpha(kTrack[t], 0.45f));
        // Every second step a little brighter, to keep the count at a glance.
        for (int i = 0; i < 10; i += 2)
            r.rrect(8 + 128.0 * i, cy - 60, 112, 120, kRadius, with_alpha(kTrack[t], 0.05f));
    }
    // Step numbers along the floor of the grid.
    for (int i = 0; i < 10; ++i)
        caps.push_back(caption(std::to_string(i + 1), Font::f15, 15, 64 + 128.0 * i, 576, kInkDim));
    return r.finish(std::move(caps));
}

Picture cell(double s, bool on) {
    const double n = layout::kCellSize;
    Raster r(n, n, s);
    if (on) {
        r.rrect_gradient(0, 0, n, n, kRadius, hex(0xC9C2FF), hex(0x7B6CFF));
        r.rrect_stroke(0, 0, n, n, kRadius, kStroke, hex(0xE6E2FF));
        r.rrect(10, 6, n - 20, 10, 5, hex(0xFFFFFF, 0.35f));
        r.rrect(12, 42, n - 24, 34, kRadius, hex(0xEEEBFF, 0.85f));
    } else {
        r.rrect_gradient(0, 0, n, n, kRadius, hex(0x232A3B), hex(0x1A1F2C));
        r.rrect_stroke(0, 0, n, n, kRadius, kStroke, hex(0x3A435A));
        // The tag strip: where a track label stands on the first cell of a row.
        r.rrect(12, 42, n - 24, 34, kRadius, with_alpha(kTag, 0.5f));
    }
    return r.finish();
}

// A step cell in its track's colour: dark with a coloured rim while off, lit while on.
Picture track_cell(double s, int track, bool on) {
    const double n = layout::kCellSize;
    const Colour c = kTrack[track - 1];
    Raster r(n, n, s);
    if (on) {
        r.rrect_gradient(0, 0, n, n, kRadius, mix(c, hex(0xFFFFFF), 0.45), c);
        r.rrect_stroke(0, 0, n, n, kRadius, kStroke, mix(c, hex(0xFFFFFF), 0.6));
        r.rrect(10, 6, n - 20, 10, 5, hex(0xFFFFFF, 0.35f));
    } else {
        r.rrect_gradient(0, 0, n, n, kRadius, hex(0x232A3B), hex(0x1A1F2C));
        r.rrect_stroke(0, 0, n, n, kRadius, kStroke, with_alpha(c, 0.4f));
    }
    return r.finish();
}

// The light tag a black track label sits on.
Picture label_tag(double s) {
    Raster r(96, 34, s);
    r.rrect(0, 0, 96, 34, kRadius, hex(0xF1F3F8, 0.92f));
    return r.finish();
}

// The line under the grid that says what a tap on a pad does now.
Picture hint(double s, const char* text) {
    Raster r(kHintW, kHintH, s);
    return r.finish({caption(text, Font::f1, 16, kHintW / 2, 2, with_alpha(kInkDim, 0.8f))});
}

Picture playhead(double s) {
    const double h = layout::kGridBottom - layout::kGridTop;
    Raster r(10, h, s);
    r.glow(4, 0, 2, h, 1, 4, hex(0xFFFFFF, 0.55f));
    r.rrect(4, 0, 2, h, 1, hex(0xFFFFFF));
    return r.finish();
}

Picture loop_end(double s) {
    const double h = layout::kGridBottom - layout::kGridTop;
    Raster r(14, h, s);
    r.glow(5.5, 0, 3, h, 1.5, 4, with_alpha(kWarning, 0.4f));
    r.rrect(5.5, 0, 3, h, 1.5, kWarning);
    // A pennant at the top, pointing back into the loop.
    r.polygon({{7, 0}, {7, 16}, {0, 8}}, kWarning);
    r.polygon({{7, h}, {7, h - 16}, {0, h - 8}}, kWarning);
    return r.finish();
}

Picture play_button(double s) {
    Raster r(180, 64, s);
    r.rrect_gradient(0, 0, 180, 64, kRadius, hex(0x8F82FF), hex(0x5A49E0));
    r.rrect_stroke(0, 0, 180, 64, kRadius, kStroke, hex(0xB3A9FF));
    r.rrect(10, 5, 160, 8, 4, hex(0xFFFFFF, 0.22f));
    return r.finish();
}

Picture flash(double s, bool plus) {
    Raster r(64, 64, s);
    r.rrect_gradient(0, 0, 64, 64, kRadius, hex(0xFFFFFF), kAccentLight);
    r.rrect_stroke(0, 0, 64, 64, kRadius, kStroke, hex(0xFFFFFF));
    const Colour ink = hex(0x1B1640);
    if (plus) plus_sign(r, 32, 32, 13, 5, ink);
    else minus_sign(r, 32, 32, 13, 5, ink);
    return r.finish();
}

Picture nudge(double s, bool left) {
    Raster r(64, 64, s);
    r.rrect_gradient(0, 0, 64, 64, kRadius, hex(0x9A8FFF), kAccent);
    r.rrect_stroke(0, 0, 64, 64, kRadius, kStroke, hex(0xD6D1FF));
    arrow(r, 32, 32, 12, left, hex(0xFFFFFF));
    return r.finish();
}

}  // namespace

Picture paint_image(const std::string& name, double scale) {
    if (name == "splash") return splash(scale);
    if (name == "seq_bg") return seq_bg(scale);
    if (name == "sprt0") return cell(scale, false);
    if (name == "sprt1") return cell(scale, true);
    for (int t = 1; t <= 3; ++t) {
        if (name == "sprt0_t" + std::to_string(t)) return track_cell(scale, t, false);
        if (name == "sprt1_t" + std::to_string(t)) return track_cell(scale, t, true);
    }
    if (name == "label_tag") return label_tag(scale);
    if (name == "hint_toggle") return hint(scale, "tap a pad to switch its step on or off");
    if (name == "hint_nudge_left") return hint(scale, "tap a pad to move it one eighth of a step earlier");
    if (name == "hint_nudge_right") return hint(scale, "tap a pad to move it one eighth of a step later");
    if (name == "playhead") return playhead(scale);
    if (name == "loop_end") return loop_end(scale);
    if (name == "btn_play") return play_button(scale);
    if (name == "flash_minus") return flash(scale, false);
    if (name == "flash_plus") return flash(scale, true);
    if (name == "nudge_left") return nudge(scale, true);
    if (name == "nudge_right") return nudge(scale, false);
    return Picture{};
}

}  // namespace sb::art
