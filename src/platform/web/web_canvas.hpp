// web_canvas.hpp: the Canvas on the page's 2D canvas. The world's 1280 x 720 units are
// letterboxed into the canvas at `scale` device pixels per unit, so the page is sharp at
// any devicePixelRatio. Pictures come from the app's image table, painted by the app's own
// painter at that density and uploaded once (their captions rendered onto them with the
// DejaVu web fonts); a change of density drops them all, as SdlCanvas does. Opacity is the
// context's global alpha; a solid image is a filled rectangle. Texts are drawn by the page
// in the same faces at the em sizes of font_em().
// Relies on web_library.js (web_js.hpp).
#pragma once

#include <deque>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/canvas.hpp"
#include "platform/images.hpp"
#include "platform/world.hpp"

namespace sb::web {

// Paints a band of a picture's rows alone, byte for byte those rows of the whole picture
// (art::paint_rows), and tells a picture's size in pixels: a large picture is painted ahead
// a band at a time, each piece a short task of the page's.
struct BandPainter {
    std::function<std::pair<int, int>(const std::string& name, double scale)> size;
    std::function<Picture(const std::string& name, double scale, int row0, int rows)> rows;
};

class WebCanvas final : public Canvas {
public:
    WebCanvas(const ImageTable& images, BandPainter bands);
    WebCanvas(const WebCanvas&) = delete;
    WebCanvas& operator=(const WebCanvas&) = delete;

    // Device pixels per world unit, and where the world's top-left corner lies on the
    // canvas (the letterbox bars' width or height).
    void set_view(double scale, double offset_x, double offset_y);
    double scale() const { return scale_; }
    // Paints ahead, for about budget_ms, pictures not uploaded yet: those asked for by
    // paint_first() first, then the table's in its order; a small picture whole, a large
    // one a band of rows at a time (a frame that draws it before its last band paints the
    // rest at once). False when none is left; with first_only, when none of the first is.
    bool warm_up(double budget_ms, bool first_only = false);
    // The pictures to paint ahead before any other (the first screen's).
    void paint_first(const std::vector<std::string>& names);
    // For the page's checks: picture `name` painted whole at the present density, as a frame
    // that draws it first paints it, and uploaded as id names().size(), beside its own;
    // returns its own id, or -1 for a name without a picture.
    int upload_whole_copy(const std::string& name);
    // Images uploaded at the present density.
    size_t uploaded() const { return uploaded_count_; }
    // What a frame starts from, the letterbox bars included.
    void set_clear_colour(Rgba c) { clear_ = c; }

    void begin(double camera_x, double camera_y) override;
    void image(const std::string& name, double x, double y, double opacity) override;
    void text(const TextStyle& style, double x, double y, const std::string& text) override;
    void end() override;
    // What lies wholly beside the camera's screen never shows on the page.
    bool culls() const override { return true; }

    // Over the last frame, until the next one (the page's drawings between frames): every
    // drawing of image `moved` shifted by dx world units, and `marks` (screen units) filled
    // with `colour` on top. The page redraws only the places where that differs from what
    // the canvas shows, and nothing when nothing does; the next frame redraws those places
    // too (as it redraws its own changes, between_frames.js), so what a frame shows never
    // depends on what was drawn between.
    void show(const std::string& moved, double dx, const std::vector<Box>& marks, Rgba colour);

private:
    // A large picture being painted ahead: rows [0, row) are uploaded.
    struct Banded {
        int id = -1;
        int row = 0, w = 0, h = 0;
    };
    int ensure_uploaded(int id);
    void caption(int id, const Picture& p);
    // One piece of painting ahead: a small picture, or a band of a large one; false when
    // nothing is left to paint.
    bool paint_ahead(bool first_only);
    int next_ahead(bool first_only);
    // The next `rows` rows of the picture being banded (all that are left with a large count).
    void paint_band(int rows);
    const ImageTable& table_;
    BandPainter bands_;
    Banded banded_;
    std::deque<int> first_;
    std::unordered_map<std::string, int> ids_;  // index in table_.names()
    std::vector<char> uploaded_;                // by id, at scale_
    size_t uploaded_count_ = 0;
    size_t warm_next_ = 0;
    double scale_ = 1, ox_ = 0, oy_ = 0;
    double cam_x_ = 0, cam_y_ = 0;
    Rgba clear_{0, 0, 0, 1};
};

}  // namespace sb::web
