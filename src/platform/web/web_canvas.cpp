/*
 * Maps world units to device pixels (less the camera, times scale_, plus the letterbox offset) and
 * names pictures to the page by their index in the table. A picture has to be uploaded before it
 * is drawn: image() sees to that on demand through ensure_uploaded(), while warm_up() does it
 * ahead, a piece at a time. Both work on uploaded_ and banded_, so a picture half painted ahead is
 * finished, not restarted, when a frame needs it. A change of density in set_view() empties that
 * state.
 */
#include "platform/web/web_canvas.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <utility>

#include "platform/utf8.hpp"
#include "platform/web/web_js.hpp"
#include "platform/world.hpp"

namespace sb::web {
namespace {

// A band of about this many pixels takes the page here 1 to 2 ms to paint (the largest
// pictures run about 100 ns a pixel), a phone's core a few times that; a picture of up to
// as many is painted whole.
constexpr int kBandPixels = 1 << 14;

}  // namespace

WebCanvas::WebCanvas(const ImageTable& images, BandPainter bands) : table_(images), bands_(std::move(bands)) {
    const std::vector<std::string>& names = table_.names();
    for (size_t i = 0; i < names.size(); ++i) ids_.emplace(names[i], static_cast<int>(i));
    uploaded_.assign(names.size(), 0);
}

void WebCanvas::set_view(double scale, double offset_x, double offset_y) {
    scale = std::max(scale, 0.25);
    ox_ = offset_x;
    oy_ = offset_y;
    // The offsets are already stored, so a view that only shifts keeps its pictures; they depend
    // on the density alone.
    if (std::fabs(scale - scale_) < 1e-6 && uploaded_count_ > 0) return;
    scale_ = scale;
    sbw_images_drop();
    std::fill(uploaded_.begin(), uploaded_.end(), 0);
    uploaded_count_ = 0;
    warm_next_ = 0;
    // Rows painted so far have the old density and cannot be joined to new ones, so a half-painted
    // picture starts again.
    banded_ = Banded{};
}

int WebCanvas::ensure_uploaded(int id) {
    if (uploaded_[static_cast<size_t>(id)]) return id;
    if (banded_.id == id) {
        // Asking for the full height covers whatever is left, whichever row the bands have
        // reached.
        paint_band(banded_.h);
        return id;
    }
    const std::string& name = table_.names()[static_cast<size_t>(id)];
    const Picture p = table_.paint(name, scale_);
    sbw_image_upload(id, p.w, p.h, p.rgba.empty() ? nullptr : p.rgba.data());
    caption(id, p);
    uploaded_[static_cast<size_t>(id)] = 1;
    ++uploaded_count_;
    return id;
}

void WebCanvas::caption(int id, const Picture& p) {
    for (const Caption& c : p.captions) {
        // As on the desktop: the caption's pixel size and place at the picture's own density.
        const int px = std::max(1, static_cast<int>(std::lround(c.size * p.scale)));
        sbw_image_caption(id, sanitized_utf8(c.text).c_str(), static_cast<int>(c.font), px, std::round(c.x * p.scale),
                          std::round(c.y * p.scale), c.align == Align::centre, c.colour.r, c.colour.g, c.colour.b,
                          c.colour.a);
    }
}

void WebCanvas::paint_band(int rows) {
    const int id = banded_.id;
    const Picture p = bands_.rows(table_.names()[static_cast<size_t>(id)], scale_, banded_.row, rows);
    sbw_image_band(id, banded_.w, banded_.h, banded_.row, p.h, p.rgba.empty() ? nullptr : p.rgba.data());
    banded_.row += p.h;
    // A band that comes back empty also ends the picture, or warm_up() could go on asking for rows
    // without advancing.
    if (p.h > 0 && banded_.row < banded_.h) return;
    // The last band: the picture is whole on the page, and its captions go on it.
    sbw_image_band(id, banded_.w, banded_.h, banded_.h, 0, nullptr);
    // The captions are those of the last band's Picture, so the painter has to return the whole
    // picture's captions with that band.
    caption(id, p);
    uploaded_[static_cast<size_t>(id)] = 1;
    ++uploaded_count_;
    banded_ = Banded{};
}

int WebCanvas::upload_whole_copy(const std::string& name) {
    const auto it = ids_.find(name);
    const ImageInfo* info = table_.find(name);
    if (it == ids_.end() || !info || info->solid) return -1;
    // One past the last table index, so the copy replaces no picture; uploaded_ has no slot for it
    // and is left alone.
    const int copy = static_cast<int>(table_.names().size());
    const Picture p = table_.paint(name, scale_);
    sbw_image_upload(copy, p.w, p.h, p.rgba.empty() ? nullptr : p.rgba.data());
    caption(copy, p);
    return it->second;
}

void WebCanvas::paint_first(const std::vector<std::string>& names) {
    for (const std::string& n : names) {
        const auto it = ids_.find(n);
        if (it != ids_.end()) first_.push_back(it->second);
    }
}

int WebCanvas::next_ahead(bool first_only) {
    const std::vector<std::string>& names = table_.names();
    const auto wanted = [&](size_t id) {
        if (uploaded_[id]) return false;
        const ImageInfo* info = table_.find(names[id]);
        return info && !info->solid;
    };
    // Entries are dropped whether wanted or not, so a name listed twice is painted once: by its
    // second turn it is already uploaded.
    while (!first_.empty()) {
        const auto id = static_cast<size_t>(first_.front());
        first_.pop_front();
        if (wanted(id)) return static_cast<int>(id);
    }
    if (first_only) return -1;
    while (warm_next_ < names.size()) {
        // Advances before the test, so the table is walked once per density and not rescanned from
        // the start on each call.
        const size_t id = warm_next_++;
        if (wanted(id)) return static_cast<int>(id);
    }
    return -1;
}

bool WebCanvas::paint_ahead(bool first_only) {
    if (banded_.id < 0) {
        const int id = next_ahead(first_only);
        if (id < 0) return false;
        const auto [w, h] = bands_.size(table_.names()[static_cast<size_t>(id)], scale_);
        // The product is widened first so that a huge picture cannot overflow int. 128 x 128 is
        // exactly 16384 pixels and is still painted whole.
        if (static_cast<long long>(w) * h <= kBandPixels) {
            ensure_uploaded(id);
            return true;
        }
        banded_ = Banded{id, 0, w, h};
    }
    // A picture 1000 pixels wide gets 16384 / 1000 = 16 rows a call; one wider than 16384 would
    // get 0, hence the minimum of 1, which keeps it advancing.
    paint_band(std::max(1, kBandPixels / banded_.w));
    return true;
}

bool WebCanvas::warm_up(double budget_ms, bool first_only) {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point t0 = Clock::now();
    // The clock is read after each piece, so even a zero budget paints one, and the budget can be
    // overrun by the length of the last piece.
    while (paint_ahead(first_only))
        if (std::chrono::duration<double, std::milli>(Clock::now() - t0).count() >= budget_ms) return true;
    return false;
}

void WebCanvas::begin(double camera_x, double camera_y) {
    cam_x_ = camera_x;
    cam_y_ = camera_y;
    sbw_frame_begin(clear_.r, clear_.g, clear_.b, ox_, oy_, kScreenW * scale_, kScreenH * scale_);
}

void WebCanvas::end() { sbw_frame_end(); }

void WebCanvas::image(const std::string& name, double x, double y, double opacity) {
    // Written as a negation so that a NaN opacity is turned away too.
    if (!(opacity > 0)) return;
    const auto it = ids_.find(name);
    if (it == ids_.end()) return;
    const ImageInfo* info = table_.find(name);
    if (!info) return;
    const double wx = x - info->ox - cam_x_, wy = y - info->oy - cam_y_;
    // Touching an edge counts as outside: a picture 100 units wide is skipped at wx = -100 and
    // drawn at -99.
    if (wx >= kScreenW || wy >= kScreenH || wx + info->w <= 0 || wy + info->h <= 0) return;
    const double alpha = std::min(opacity, 1.0);
    const double dx = ox_ + wx * scale_, dy = oy_ + wy * scale_, dw = info->w * scale_, dh = info->h * scale_;
    if (info->solid) {
        const Rgba c = *info->solid;
        sbw_fill_rect(dx, dy, dw, dh, c.r, c.g, c.b, static_cast<float>(c.a * alpha));
        return;
    }
    sbw_image_draw(ensure_uploaded(it->second), dx, dy, dw, dh, alpha);
}

void WebCanvas::show(const std::string& moved, double dx, const std::vector<Box>& marks, Rgba colour) {
    const auto it = moved.empty() ? ids_.end() : ids_.find(moved);
    std::vector<double> boxes;
    boxes.reserve(marks.size() * 4);
    for (const Box& b : marks) {
        // Marks are in screen units already, so the camera is not taken off here as it is in
        // image().
        boxes.push_back(ox_ + b.left * scale_);
        boxes.push_back(oy_ + b.top * scale_);
        boxes.push_back((b.right - b.left) * scale_);
        boxes.push_back((b.bottom - b.top) * scale_);
    }
    sbw_show(it == ids_.end() ? -1 : it->second, dx * scale_, boxes.data(), static_cast<int>(marks.size()), colour.r,
             colour.g, colour.b, colour.a);
}

void WebCanvas::text(const TextStyle& style, double x, double y, const std::string& text) {
    if (text.empty()) return;
    const double sy = y - cam_y_;
    // y is the text's top, so one starting below the screen cannot reach it; the other edges are
    // not tested.
    if (sy >= kScreenH) return;
    const int px = std::max(1, static_cast<int>(std::lround(font_em(style.font) * scale_)));
    // A sanitized copy lives only until this call returns, so sbw_text must be done with the
    // pointer by then.
    sbw_text(static_cast<int>(style.font), style.colour == Colour::white, px, ox_ + (x - cam_x_) * scale_,
             oy_ + sy * scale_, style.align == Align::centre,
             // Bad bytes show as U+FFFD, as on the desktop, whatever the page's decoder does.
             valid_utf8(text) ? text.c_str() : sanitized_utf8(text).c_str());
}

}  // namespace sb::web
