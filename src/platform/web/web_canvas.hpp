// web_canvas.hpp: the Canvas on the page's 2D canvas. The world's 1280 x 720 units are
// letterboxed into the canvas at `scale` device pixels per unit, so the page is sharp at
// any devicePixelRatio. Pictures come from the app's image table, painted by the app's own
// painter at that density and uploaded once (their captions rendered onto them with the
// DejaVu web fonts); a change of density drops them all, as SdlCanvas does. Opacity is the
// context's global alpha; a solid image is a filled rectangle. Texts are drawn by the page
// in the same faces at the em sizes of font_em().
// Relies on web_library.js (web_js.hpp).
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "platform/canvas.hpp"
#include "platform/images.hpp"
#include "platform/world.hpp"

namespace sb::web {

class WebCanvas final : public Canvas {
public:
    explicit WebCanvas(const ImageTable& images);
    WebCanvas(const WebCanvas&) = delete;
    WebCanvas& operator=(const WebCanvas&) = delete;

    // Device pixels per world unit, and where the world's top-left corner lies on the
    // canvas (the letterbox bars' width or height).
    void set_view(double scale, double offset_x, double offset_y);
    double scale() const { return scale_; }
    // Paints and uploads one image that is known but not uploaded yet; false when none is left.
    bool warm_up();
    // Images uploaded at the present density.
    size_t uploaded() const { return uploaded_count_; }
    // What a frame starts from, the letterbox bars included.
    void set_clear_colour(Rgba c) { clear_ = c; }

    void begin(double camera_x, double camera_y) override;
    void image(const std::string& name, double x, double y, double opacity) override;
    void text(const TextStyle& style, double x, double y, const std::string& text) override;
    void end() override;

    // Over the last frame, until the next one (the page's drawings between frames): every
    // drawing of image `moved` shifted by dx world units, and `marks` (screen units) filled
    // with `colour` on top. The page redraws only the places where that differs from what
    // the canvas shows, and nothing when nothing does; the next frame is drawn whole, as
    // ever, so what a frame shows never depends on what was drawn between.
    void show(const std::string& moved, double dx, const std::vector<Box>& marks, Rgba colour);

private:
    int ensure_uploaded(int id);
    const ImageTable& table_;
    std::unordered_map<std::string, int> ids_;  // index in table_.names()
    std::vector<char> uploaded_;                // by id, at scale_
    size_t uploaded_count_ = 0;
    size_t warm_next_ = 0;
    double scale_ = 1, ox_ = 0, oy_ = 0;
    double cam_x_ = 0, cam_y_ = 0;
    Rgba clear_{0, 0, 0, 1};
};

}  // namespace sb::web
