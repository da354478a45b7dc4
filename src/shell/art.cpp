#include "shell/art.hpp"

#include <algorithm>
#include <cmath>

#include "shell/layout.hpp"
#include "sounds/families.hpp"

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
      scale_(scale) {}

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
    if (px_.empty()) px_.assign(static_cast<size_t>(w_) * static_cast<size_t>(h_) * 4, 0.0f);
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
    p.h = h_;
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

namespace {

using namespace theme;
using namespace layout;
using Captions = std::vector<Caption>;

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

void symbol(Raster& r, double cx, double cy, char sym, Colour ink) {
    if (sym == '-') minus_sign(r, cx, cy, 17, 6, ink);
    if (sym == '+') plus_sign(r, cx, cy, 17, 6, ink);
    if (sym == '<') arrow(r, cx, cy, 16, true, ink);
    if (sym == '>') arrow(r, cx, cy, 16, false, ink);
}

// The play/pause control's sign, centred on (cx, cy): two bars (pause) or a triangle (play).
void transport_sign(Raster& r, double cx, double cy, bool pause, Colour ink) {
    const double h = kTransportSignH;
    if (pause) {
        r.rrect(cx - 9, cy - h / 2, 6, h, 2, ink);
        r.rrect(cx + 3, cy - h / 2, 6, h, 2, ink);
    } else {
        r.polygon({{cx - 7, cy - h / 2}, {cx - 7, cy + h / 2}, {cx + 11, cy}}, ink);
    }
}

// A control pad at rest: a frame with its symbol, so the invisible control is found.
void rest_pad(Raster& r, double cx, double cy, char sym) {
    const Rect p = centred(cx, cy, kPadSize, kPadSize);
    r.rrect_gradient(p.x, p.y, p.w, p.h, kRadius, hex(0x222939), hex(0x1A2030));
    r.rrect_stroke(p.x, p.y, p.w, p.h, kRadius, kStroke, hex(0x3A4460));
    symbol(r, cx, cy, sym, kInk);
}

// Over a pad whose value is at its bound: the tap would change nothing.
void pad_off(Raster& r) {
    const double n = r.w_units();
    r.rrect(0, 0, n, n, kRadius, hex(0x0C0F17, 0.72f));
    r.rrect_stroke(0, 0, n, n, kRadius, kStroke, hex(0x2A3040));
}

// A group of two pads around a readout well, captioned underneath.
void group(Raster& r, Captions& caps, const PadGroup& g) {
    r.rrect_gradient(g.x0, kGroupTop, g.x1 - g.x0, kGroupHeight, kRadius, hex(0x1A2030), hex(0x151A27));
    r.rrect_stroke(g.x0, kGroupTop, g.x1 - g.x0, kGroupHeight, kRadius, kStroke, kPanelEdge);
    // Wide enough for a four-digit readout with its sign, such as -1040.
    const Rect well{g.mid() + kReadoutWell.x, kReadoutWell.y, kReadoutWell.w, kReadoutWell.h};
    r.rrect(well.x, well.y, well.w, well.h, kRadius, kInset);
    r.rrect_stroke(well.x, well.y, well.w, well.h, kRadius, kStroke, hex(0x262E40));
    rest_pad(r, g.left_x, kPadY, g.left_symbol);
    rest_pad(r, g.right_x, kPadY, g.right_symbol);
    caps.push_back(caption(g.title, Font::f0, 18, g.mid(), kGroupTop + kGroupHeight - 26, kInkDim));
}

void screen_backdrop(Raster& r) { r.rrect(0, 0, r.w_units(), r.h_units(), 0, kBg); }

// The start-up screen's backdrop: only smooth shades, so it is painted at a fraction
// of the display's density and scaled up (see the table).
void splash(Raster& r) {
    // The glow fades out well inside the edges, which keep the backdrop's shade.
    screen_backdrop(r);
    r.glow(440, 300, 400, 10, 5, 260, with_alpha(kAccent, 0.22f));
}

// The sharp parts of the start-up screen, each in its own frame: the name with the line
// under it, and a small step grid as the emblem, a rhythm already running.
void splash_title(Raster& r, Captions& caps) {
    caps.push_back(caption("stepbeat", Font::f0, 112, r.w_units() / 2, 10, kInk));
    caps.push_back(caption("three tracks \xC2\xB7 ten steps \xC2\xB7 fifty sounds", Font::f1, 30, r.w_units() / 2, 160,
                           kAccentLight));
}

void splash_grid(Raster& r) {
    const int lit[3][10] = {{1, 0, 0, 0, 1, 0, 0, 0, 1, 0}, {0, 0, 1, 0, 0, 0, 1, 0, 0, 1}, {1, 1, 0, 1, 0, 1, 1, 0, 1, 0}};
    const double cell = 44, gap = 12, gx = (r.w_units() - (10 * cell + 9 * gap)) / 2, gy = 36;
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
}

void seq_bg(Raster& r, Captions& caps) {
    screen_backdrop(r);

    // Play/pause place: still reads as a button while its image is hidden, and shows
    // what a tap does then: play.
    const Rect& pp = kPlayPause;
    r.rrect(pp.x, pp.y, pp.w, pp.h, kRadius, hex(0x1A1F33));
    r.rrect_stroke(pp.x, pp.y, pp.w, pp.h, kRadius, kStroke, with_alpha(kAccent, 0.85f));
    transport_sign(r, pp.cx(), kTransportSignY, false, kAccentLight);
    caps.push_back(caption("stepbeat", Font::f0, 22, pp.cx(), kBrandY, kInk));

    // Hold-to-reset: a light pad, since its countdown is drawn in black.
    const Rect& hr = kHoldToReset;
    r.glow(hr.x, hr.y, hr.w, hr.h, kRadius, 10, with_alpha(kWarning, 0.18f));
    r.rrect_gradient(hr.x, hr.y, hr.w, hr.h, kRadius, hex(0xECEFF5), hex(0xC4CBD9));
    r.rrect_stroke(hr.x, hr.y, hr.w, hr.h, kRadius, kStroke, hex(0xFFFFFF, 0.6f));
    // Its name on an amber strip along the bottom, big enough to read on a small phone.
    r.rrect(hr.x + 8, hr.bottom() - 50, hr.w - 16, 42, 8, with_alpha(kWarning, 0.9f));
    caps.push_back(caption("HOLD TO", Font::f0, 18, hr.cx(), hr.bottom() - 50, hex(0x1A1400)));
    caps.push_back(caption("RESET", Font::f0, 18, hr.cx(), hr.bottom() - 30, hex(0x1A1400)));

    for (const PadGroup* g : {&kLength, &kNudge, &kTempo}) group(r, caps, *g);

    // One lane per track behind its row of cells, in the track's colour.
    const double w = r.w_units();
    for (int t = 0; t < 3; ++t) {
        const double cy = kRowY[t];
        const double top = cy - kLaneHeight / 2 + 2, h = kLaneHeight - 4;
        r.rrect_gradient(2, top, w - 4, h, kRadius, with_alpha(kTrack[t], 0.16f), with_alpha(kTrack[t], 0.07f));
        r.rrect_stroke(2, top, w - 4, h, kRadius, kStroke, with_alpha(kTrack[t], 0.45f));
        // Every second step a little brighter, to keep the count at a glance.
        for (int i = 0; i < 10; i += 2)
            r.rrect(8 + 128.0 * i, top + 2, 112, h - 4, kRadius, with_alpha(kTrack[t], 0.05f));
    }
    // Step numbers along the floor of the grid.
    for (int i = 0; i < 10; ++i)
        caps.push_back(caption(std::to_string(i + 1), Font::f15, 18, 64 + 128.0 * i, kStepNumberY, kInkDim));
}

void cell(Raster& r, bool on) {
    const double n = r.w_units(), h = r.h_units();
    const double tag_y = h / 2 - 16;
    if (on) {
        r.rrect_gradient(0, 0, n, h, kRadius, hex(0xC9C2FF), hex(0x7B6CFF));
        r.rrect_stroke(0, 0, n, h, kRadius, kStroke, hex(0xE6E2FF));
        r.rrect(10, 6, n - 20, 10, 5, hex(0xFFFFFF, 0.35f));
        r.rrect(12, tag_y, n - 24, 34, kRadius, hex(0xEEEBFF, 0.85f));
    } else {
        r.rrect_gradient(0, 0, n, h, kRadius, hex(0x232A3B), hex(0x1A1F2C));
        r.rrect_stroke(0, 0, n, h, kRadius, kStroke, hex(0x3A435A));
        // The tag strip: where a track label stands on the first cell of a row.
        r.rrect(12, tag_y, n - 24, 34, kRadius, with_alpha(kTag, 0.5f));
    }
}

// A step cell in its track's colour: dark with a coloured rim while off, lit while on.
void track_cell(Raster& r, int track, bool on) {
    const double n = r.w_units(), h = r.h_units();
    const Colour c = kTrack[track - 1];
    if (on) {
        r.rrect_gradient(0, 0, n, h, kRadius, mix(c, hex(0xFFFFFF), 0.45), c);
        r.rrect_stroke(0, 0, n, h, kRadius, kStroke, mix(c, hex(0xFFFFFF), 0.6));
        r.rrect(10, 6, n - 20, 10, 5, hex(0xFFFFFF, 0.35f));
    } else {
        r.rrect_gradient(0, 0, n, h, kRadius, hex(0x232A3B), hex(0x1A1F2C));
        r.rrect_stroke(0, 0, n, h, kRadius, kStroke, with_alpha(c, 0.4f));
    }
}

// The light tag a black track label sits on.
void label_tag(Raster& r) { r.rrect(0, 0, r.w_units(), r.h_units(), kRadius, hex(0xF1F3F8, 0.92f)); }

// The line under the grid that says what a tap on a pad does now.
void hint(Raster& r, Captions& caps, const char* text) {
    caps.push_back(caption(text, Font::f1, 18, r.w_units() / 2, 1, kInkDim));
}

// The playhead: a bright line with a soft halo and a head at each end, to be seen at a
// glance on a small screen as well.
void playhead(Raster& r) {
    const double w = r.w_units(), h = r.h_units(), mid = w / 2;
    r.glow(mid - 2, 0, 4, h, 2, 9, hex(0xFFFFFF, 0.35f));
    r.rrect(mid - 2, 0, 4, h, 2, hex(0xFFFFFF));
    r.polygon({{mid - 9, 0}, {mid + 9, 0}, {mid, 12}}, hex(0xFFFFFF));
    r.polygon({{mid - 9, h}, {mid + 9, h}, {mid, h - 12}}, hex(0xFFFFFF));
}

// A lit cell at the moment it sounds: a white bloom over it, fading in a few frames.
void cell_hit(Raster& r, int track) {
    const double w = r.w_units(), h = r.h_units(), m = 10;
    r.glow(m, m, w - 2 * m, h - 2 * m, kRadius, m, with_alpha(mix(kTrack[track - 1], hex(0xFFFFFF), 0.6), 0.9f));
    r.rrect_gradient(m, m, w - 2 * m, h - 2 * m, kRadius, hex(0xFFFFFF, 0.85f),
                     with_alpha(mix(kTrack[track - 1], hex(0xFFFFFF), 0.5), 0.6f));
}

// At the screen's edge in a row, for a lit cell nudged wholly off the screen.
void edge_marker(Raster& r, int track, bool left) {
    const double w = r.w_units(), h = r.h_units();
    const Colour c = kTrack[track - 1];
    r.rrect(0, 0, w, h, 8, hex(0x0C0F17, 0.85f));
    r.rrect_stroke(0, 0, w, h, 8, kStroke, c);
    const double tip = left ? 6 : w - 6, back = left ? w - 8 : 8;
    r.polygon({{tip, h / 2}, {back, h / 2 - 14}, {back, h / 2 + 14}}, c);
}

// The hold-to-reset ring: `filled` of its segments lit.
void reset_ring(Raster& r, int filled, int segments) {
    const double c = r.w_units() / 2, outer = c - 1, inner = c - 7;
    for (int i = 0; i < segments; ++i) {
        const double a0 = 2 * 3.14159265358979 * (i + 0.08) / segments - 3.14159265358979 / 2;
        const double a1 = 2 * 3.14159265358979 * (i + 0.92) / segments - 3.14159265358979 / 2;
        const Colour col = i < filled ? hex(0xE0561B) : hex(0x8A93A8, 0.35f);
        r.polygon({{c + inner * std::cos(a0), c + inner * std::sin(a0)}, {c + outer * std::cos(a0), c + outer * std::sin(a0)},
                   {c + outer * std::cos(a1), c + outer * std::sin(a1)}, {c + inner * std::cos(a1), c + inner * std::sin(a1)}},
                  col);
    }
}

void loop_end(Raster& r) {
    const double h = r.h_units();
    r.glow(5.5, 0, 3, h, 1.5, 4, with_alpha(kWarning, 0.4f));
    r.rrect(5.5, 0, 3, h, 1.5, kWarning);
    // A pennant at the top, pointing back into the loop.
    r.polygon({{7, 0}, {7, 16}, {0, 8}}, kWarning);
    r.polygon({{7, h}, {7, h - 16}, {0, h - 8}}, kWarning);
}

// Shown while the rhythm plays: a tap pauses it.
void play_button(Raster& r) {
    const double w = r.w_units(), h = r.h_units();
    r.rrect_gradient(0, 0, w, h, kRadius, hex(0x8F82FF), hex(0x5A49E0));
    r.rrect_stroke(0, 0, w, h, kRadius, kStroke, hex(0xB3A9FF));
    r.rrect(10, 5, w - 20, 8, 4, hex(0xFFFFFF, 0.22f));
    transport_sign(r, w / 2, kTransportSignY - kPlayPause.y, true, hex(0xFFFFFF));
}

void flash(Raster& r, char sym) {
    const double n = r.w_units();
    r.rrect_gradient(0, 0, n, n, kRadius, hex(0xFFFFFF), kAccentLight);
    r.rrect_stroke(0, 0, n, n, kRadius, kStroke, hex(0xFFFFFF));
    symbol(r, n / 2, n / 2, sym, hex(0x1B1640));
}

void nudge(Raster& r, char sym) {
    const double n = r.w_units();
    r.rrect_gradient(0, 0, n, n, kRadius, hex(0x9A8FFF), kAccent);
    r.rrect_stroke(0, 0, n, n, kRadius, kStroke, hex(0xD6D1FF));
    symbol(r, n / 2, n / 2, sym, hex(0xFFFFFF));
}

// A button that leads to another screen: accent-framed, its caption on it.
void nav_button(Raster& r, Captions& caps, const char* title, const char* sub, bool lit) {
    const double w = r.w_units(), h = r.h_units();
    if (lit) {
        r.rrect_gradient(0, 0, w, h, kRadius, hex(0x8F82FF), hex(0x5A49E0));
        r.rrect_stroke(0, 0, w, h, kRadius, kStroke, hex(0xB3A9FF));
    } else {
        r.rrect_gradient(0, 0, w, h, kRadius, hex(0x232A3F), hex(0x1A2030));
        r.rrect_stroke(0, 0, w, h, kRadius, kStroke, with_alpha(kAccent, 0.9f));
    }
    if (title) caps.push_back(caption(title, Font::f0, 26, w / 2, sub ? 12 : h / 2 - 16, kInk));
    if (sub) caps.push_back(caption(sub, Font::f1, 18, w / 2, h - 32, lit ? hex(0xF2F0FF) : kAccentLight));
}

// A back button: an arrow, then "Back" (drawn by the button itself on the saves screen).
void back_button(Raster& r, Captions& caps, bool with_text) {
    const double w = r.w_units(), h = r.h_units();
    r.rrect_gradient(0, 0, w, h, kRadius, hex(0x232A3F), hex(0x1A2030));
    r.rrect_stroke(0, 0, w, h, kRadius, kStroke, with_alpha(kAccent, 0.9f));
    arrow(r, with_text ? 34 : w - 120, h / 2, 12, true, kInk);
    if (with_text) caps.push_back(caption("Back", Font::f0, 28, w / 2 + 16, h / 2 - 17, kInk));
}

// A track selector: the track's colour, its number under the label the selector writes.
void selector(Raster& r, Captions& caps, int track, bool on) {
    const double w = r.w_units(), h = r.h_units();
    const Colour c = kTrack[track - 1];
    if (on) {
        r.glow(0, 0, w, h, kRadius, 6, with_alpha(c, 0.6f));
        r.rrect_gradient(0, 0, w, h, kRadius, mix(c, hex(0x000000), 0.15), mix(c, hex(0x000000), 0.45));
        r.rrect_stroke(0, 0, w, h, kRadius, kStroke * 2, hex(0xFFFFFF));
        caps.push_back(caption("EDITING " + std::to_string(track), Font::f0, 15, w / 2, h - 22, hex(0xFFFFFF)));
    } else {
        r.rrect_gradient(0, 0, w, h, kRadius, with_alpha(c, 0.35f), with_alpha(c, 0.18f));
        r.rrect_stroke(0, 0, w, h, kRadius, kStroke, with_alpha(c, 0.8f));
        caps.push_back(caption("TRACK " + std::to_string(track), Font::f0, 15, w / 2, h - 22, mix(c, kInk, 0.6)));
    }
}

constexpr Colour kFamily[kFamilyCount] = {hex(0xFF8A65), hex(0xFFB23F), hex(0xF7D154), hex(0x9AD0FF),
                                          hex(0xB39DFF), hex(0x8BE0A4), hex(0xFF9FD0)};

// A sound button in its family's colour: pale enough for a black label, bright while it flashes.
void sound_button(Raster& r, int family, bool flash) {
    const double w = r.w_units(), h = r.h_units();
    const Colour c = kFamily[family];
    if (flash) {
        r.glow(0, 0, w, h, kRadius, 5, with_alpha(hex(0xFFFFFF), 0.7f));
        r.rrect_gradient(0, 0, w, h, kRadius, hex(0xFFFFFF), mix(c, hex(0xFFFFFF), 0.5));
    } else {
        r.rrect_gradient(0, 0, w, h, kRadius, mix(c, hex(0xFFFFFF), 0.55), mix(c, hex(0xFFFFFF), 0.3));
    }
    r.rrect_stroke(0, 0, w, h, kRadius, kStroke, mix(c, hex(0x000000), 0.25));
    // The family's band along the bottom.
    r.rrect(10, h - 14, w - 20, 6, 3, mix(c, hex(0x000000), 0.2));
}

void track_dot(Raster& r, int track) {
    r.circle(r.w_units() / 2, r.h_units() / 2, r.w_units() / 2 - 1, hex(0x10131C));
    r.circle(r.w_units() / 2, r.h_units() / 2, r.w_units() / 2 - 3, kTrack[track - 1]);
}

// A screen's plain backdrop with a title bar.

void sound_bg(Raster& r, Captions& caps) {
    screen_backdrop(r);
    const Rect& chip = kTransportChip;
    r.rrect(chip.x, chip.y, chip.w, chip.h, kRadius, kInset);
    r.rrect_stroke(chip.x, chip.y, chip.w, chip.h, kRadius, kStroke, kPanelEdge);
    caps.push_back(caption("SOUNDS", Font::f0, 30, 560, 86, kInk));
    caps.push_back(caption("pick a track, then tap a sound", Font::f1, 19, 560, 124, kAccentLight));
    // The families, in their colours, along the top of the buttons.
    double x = kSoundLeft - kSoundW / 2;
    for (int f = 0; f < kFamilyCount; ++f) {
        r.circle(x + 6, kFamilyLegendY + 11, 7, kFamily[f]);
        caps.push_back(caption(std::string(kFamilyNames[static_cast<size_t>(f)]), Font::f1, 18, x + 17,
                               kFamilyLegendY, kInkDim, Align::left));
        x += 110;
    }
}

// The slots draw their own cards (art_slots.cpp).
void saves_bg(Raster& r) { screen_backdrop(r); }

// The in-window name prompt's card: the field and the two buttons, at the places the
// prompt hit-tests, and what the keys do. The card's picture reaches a little past
// its place all round, for its halo (see the table).
constexpr double kCardHalo = 16;

void prompt_card(Raster& r, Captions& caps) {
    using namespace prompt_panel;
    const Colour edge = hex(0x3A4460);
    const double o = kCardHalo;
    r.glow(o, o, kW, kH, kRadius, kCardHalo, with_alpha(kAccent, 0.35f), true);
    r.rrect_gradient(o, o, kW, kH, kRadius, hex(0x1F2539), hex(0x151A27));
    r.rrect_stroke(o, o, kW, kH, kRadius, kStroke, kAccent);
    // The field has the focus as long as the card shows.
    const double fx = o + kFieldX - kX, fy = o + kFieldY - kY;
    r.glow(fx, fy, kFieldW, kFieldH, kRadius, 5, with_alpha(kAccent, 0.3f));
    r.rrect(fx, fy, kFieldW, kFieldH, kRadius, kInset);
    r.rrect_stroke(fx, fy, kFieldW, kFieldH, kRadius, kStroke, with_alpha(kAccentLight, 0.8f));
    caps.push_back(caption("Enter saves  \xC2\xB7  Esc cancels", Font::f1, 15, o + kW / 2, fy + kFieldH + 10, kInkDim));
    r.rrect(o + kCancelX - kX, o + kButtonY - kY, kButtonW, kButtonH, kRadius, hex(0x262D40));
    r.rrect_stroke(o + kCancelX - kX, o + kButtonY - kY, kButtonW, kButtonH, kRadius, kStroke, edge);
    r.rrect_gradient(o + kOkX - kX, o + kButtonY - kY, kButtonW, kButtonH, kRadius, hex(0x8F82FF), hex(0x5A49E0));
    r.rrect_stroke(o + kOkX - kX, o + kButtonY - kY, kButtonW, kButtonH, kRadius, kStroke, hex(0xB3A9FF));
}

// What an empty field shows under the caret.
void prompt_empty(Raster&, Captions& caps) {
    caps.push_back(caption("type a name", Font::f1, 22, 26, 16, hex(0x5C6580), Align::left));
}

// The app's icon: three lanes of steps with the playhead through them, on the app's
// dark ground with the accent's glow.
void app_icon(Raster& r) {
    const double n = r.w_units(), pad = n * 0.06, cell = n * 0.17, gap = n * 0.045;
    r.rrect_gradient(pad, pad, n - 2 * pad, n - 2 * pad, n * 0.2, hex(0x1B2136), hex(0x0C0F17));
    r.glow(n * 0.3, n * 0.3, n * 0.4, n * 0.4, n * 0.2, n * 0.2, with_alpha(kAccent, 0.35f));
    const int lit[3][4] = {{1, 0, 1, 0}, {0, 1, 0, 1}, {1, 1, 0, 1}};
    const double x0 = (n - (4 * cell + 3 * gap)) / 2, y0 = (n - (3 * cell + 2 * gap)) / 2;
    for (int t = 0; t < 3; ++t)
        for (int i = 0; i < 4; ++i) {
            const double x = x0 + i * (cell + gap), y = y0 + t * (cell + gap);
            if (lit[t][i]) r.rrect_gradient(x, y, cell, cell, cell * 0.22, mix(kTrack[t], hex(0xFFFFFF), 0.35), kTrack[t]);
            else r.rrect_stroke(x, y, cell, cell, cell * 0.22, n * 0.012, with_alpha(kTrack[t], 0.6f));
        }
    const double px = x0 + 2 * (cell + gap) - gap / 2;
    r.rrect(px - n * 0.012, y0 - n * 0.05, n * 0.024, 3 * cell + 2 * gap + n * 0.1, n * 0.012, hex(0xFFFFFF));
}

ImageInfo centred_info(double w, double h) { return ImageInfo{w, h, w / 2, h / 2, {}, 1}; }
ImageInfo top_left(double w, double h) { return ImageInfo{w, h, 0, 0, {}, 1}; }
ImageInfo top_centre(double w, double h) { return ImageInfo{w, h, w / 2, 0, {}, 1}; }

template <class F>
ImageDef::Paint no_captions(F f) {
    return [f](Raster& r, Captions&) { f(r); };
}

std::vector<ImageDef> make_images() {
    const double grid_h = kGridBottom - kGridTop;
    std::vector<ImageDef> d = {
        // A quarter of the density is plenty for shades that have no edge.
        {"splash", ImageInfo{kScreenW, kScreenH, 0, 0, {}, 0.25}, no_captions(splash)},
        {"splash_title", top_left(kSplashTitle.w, kSplashTitle.h), splash_title},
        {"splash_grid", top_left(kSplashGrid.w, kSplashGrid.h), no_captions(splash_grid)},
        {"seq_bg", top_left(kScreenW, kScreenH), seq_bg},
        {"sprt0", centred_info(kCellW, kCellH), no_captions([](Raster& r) { cell(r, false); })},
        {"sprt1", centred_info(kCellW, kCellH), no_captions([](Raster& r) { cell(r, true); })},
    };
    // How a step cell shows sprt0 / sprt1 in its track's colour.
    for (int t = 1; t <= 3; ++t) {
        d.push_back({"sprt0_t" + std::to_string(t), centred_info(kCellW, kCellH),
                     no_captions([t](Raster& r) { track_cell(r, t, false); })});
        d.push_back({"sprt1_t" + std::to_string(t), centred_info(kCellW, kCellH),
                     no_captions([t](Raster& r) { track_cell(r, t, true); })});
    }
    const ImageInfo hint_info = top_centre(kHint.w, kHint.h);
    const auto hint_of = [](const char* text) { return [text](Raster& r, Captions& c) { hint(r, c, text); }; };
    std::vector<ImageDef> rest = {
        {"label_tag", centred_info(kLabelTagW, kLabelTagH), no_captions(label_tag)},
        {"hint_toggle", hint_info, hint_of("tap a pad to switch its step on or off")},
        {"hint_nudge_left", hint_info, hint_of("tap a pad to move it one eighth of a step earlier")},
        {"hint_nudge_right", hint_info, hint_of("tap a pad to move it one eighth of a step later")},
        {"playhead", ImageInfo{24, grid_h, 12, 0, {}, 1}, no_captions(playhead)},
        {"loop_end", ImageInfo{14, grid_h, 7, 0, {}, 1}, no_captions(loop_end)},
        {"btn_play", centred_info(kPlayPause.w, kPlayPause.h), no_captions(play_button)},
        // A touch area only: the pad is part of the background.
        {"pad_reset", centred_info(kHoldToReset.w, kHoldToReset.h), nullptr},
        {"pad_off", centred_info(kPadSize, kPadSize), no_captions(pad_off)},
        {"flash_minus", centred_info(kPadSize, kPadSize), no_captions([](Raster& r) { flash(r, '-'); })},
        {"flash_plus", centred_info(kPadSize, kPadSize), no_captions([](Raster& r) { flash(r, '+'); })},
        {"nudge_left", centred_info(kPadSize, kPadSize), no_captions([](Raster& r) { nudge(r, '<'); })},
        {"nudge_right", centred_info(kPadSize, kPadSize), no_captions([](Raster& r) { nudge(r, '>'); })},
        {"prompt_dim", ImageInfo{kScreenW, kScreenH, 0, 0, hex(0x000000, 0.6f), 1}, nullptr},
        // Screens and the ways between them.
        {"fade", ImageInfo{kScreenW, kScreenH, 0, 0, kBg, 1}, nullptr},
        {"bg", top_left(kScreenW, kScreenH), sound_bg},
        {"bg_load", top_left(kScreenW, kScreenH), no_captions(saves_bg)},
        {"btn_to_sounds", centred_info(kToSounds.w, kToSounds.h),
         [](Raster& r, Captions& c) { nav_button(r, c, "SOUNDS  \xE2\x96\xB6", "give each track its sound", true); }},
        {"btn_to_saves", centred_info(kToSaves.w, kToSaves.h),
         [](Raster& r, Captions& c) { nav_button(r, c, nullptr, "load or save a rhythm", false); }},
        {"btn_back", centred_info(kSoundsBack.w, kSoundsBack.h), [](Raster& r, Captions& c) { back_button(r, c, true); }},
        {"btn_back_saves", centred_info(kSavesBack.w, kSavesBack.h),
         [](Raster& r, Captions& c) { back_button(r, c, false); }},
        // The sound screen's controls; a sound button's touch area is its face.
        {"snd_area", centred_info(kSoundW, kSoundH), nullptr},
        {"prompt_panel",
         ImageInfo{prompt_panel::kW + 2 * kCardHalo, prompt_panel::kH + 2 * kCardHalo, kCardHalo, kCardHalo, {}, 1},
         prompt_card},
        {"prompt_empty", top_left(prompt_panel::kFieldW, prompt_panel::kFieldH), prompt_empty},
        // Not drawn by the app: the desktop's icon, written at build time (tools/icon).
        {"app_icon", top_left(kIconSize, kIconSize), no_captions(app_icon)},
    };
    d.insert(d.end(), rest.begin(), rest.end());
    add_preset_images(d);
    for (int t = 1; t <= 3; ++t) {
        const std::string n = "choice_" + std::to_string(t);
        d.push_back({n, centred_info(kSelectorW, kSelectorH), [t](Raster& r, Captions& c) { selector(r, c, t, false); }});
        d.push_back({n + "_on", centred_info(kSelectorW, kSelectorH), [t](Raster& r, Captions& c) { selector(r, c, t, true); }});
        d.push_back({"snd_dot_" + std::to_string(t), centred_info(14, 14), no_captions([t](Raster& r) { track_dot(r, t); })});
    }
    for (int t = 1; t <= 3; ++t) {
        d.push_back({"cell_hit_t" + std::to_string(t), centred_info(kCellW, kCellH),
                     no_captions([t](Raster& r) { cell_hit(r, t); })});
        for (int left = 0; left <= 1; ++left)
            d.push_back({"edge_marker_t" + std::to_string(t) + (left ? "_left" : "_right"),
                         centred_info(kEdgeMarkerW, kEdgeMarkerH),
                         no_captions([t, left](Raster& r) { edge_marker(r, t, left == 1); })});
    }
    for (int k = 0; k <= kResetRingSegments; ++k)
        d.push_back({"reset_ring_" + std::to_string(k), centred_info(2 * kResetRingR, 2 * kResetRingR),
                     no_captions([k](Raster& r) { reset_ring(r, k, kResetRingSegments); })});
    for (int f = 0; f < kFamilyCount; ++f)
        for (int on = 0; on <= 1; ++on)
            d.push_back({"sndbtn_" + std::to_string(f) + "_" + std::to_string(on), centred_info(kSoundW, kSoundH),
                         no_captions([f, on](Raster& r) { sound_button(r, f, on == 1); })});
    add_slot_images(d);
    add_ad_images(d);
    add_tool_images(d);
    return d;
}

}  // namespace

const std::vector<ImageDef>& image_defs() {
    static const std::vector<ImageDef> defs = make_images();
    return defs;
}

Picture paint(const ImageDef& def, double scale) {
    if (!def.paint || def.info.solid) return Picture{};
    scale *= def.info.detail;
    Raster r(def.info.w, def.info.h, scale);
    std::vector<Caption> caps;
    def.paint(r, caps);
    return r.finish(std::move(caps));
}

}  // namespace sb::art
