// image_def.hpp: a row of the app's image table (its name, its size and origin, and the
// painter that fills a raster of that size), painting one at a scale, and the small
// helpers the pictures' files share to write their rows.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "paint/raster.hpp"
#include "platform/images.hpp"

namespace sb::art {

using Captions = std::vector<Caption>;

// One image of the app: its name, its size and origin, and the painter that fills a
// raster of that size (none for a touch area only, or a solid image).
struct ImageDef {
    using Paint = std::function<void(Raster&, Captions&)>;
    std::string name;
    ImageInfo info;
    Paint paint;
};
using ImageDefs = std::vector<ImageDef>;

// The image's picture at `scale` pixels per world unit; empty when it has no painter.
Picture paint(const ImageDef& def, double scale);

// Its size in pixels at `scale` (0 x 0 when it has no painter or is solid).
struct Size {
    int w = 0, h = 0;
};
Size picture_size(const ImageDef& def, double scale);
// The rows [row0, row0 + rows) of paint(def, scale) alone, byte for byte the same as those
// rows of the whole picture (h: the rows painted, clipped to the picture; the captions
// the whole picture's): a host paints a large picture a band at a time, between other work.
Picture paint_rows(const ImageDef& def, double scale, int row0, int rows);

// An image of w x h units whose origin is its centre, its top-left corner or its top centre.
inline ImageInfo centred_info(double w, double h) { return ImageInfo{w, h, w / 2, h / 2, {}, 1}; }
inline ImageInfo top_left(double w, double h) { return ImageInfo{w, h, 0, 0, {}, 1}; }
inline ImageInfo top_centre(double w, double h) { return ImageInfo{w, h, w / 2, 0, {}, 1}; }

inline Caption caption(std::string text, Font font, double size, double x, double y, Colour c,
                       Align align = Align::centre) {
    return Caption{std::move(text), font, size, x, y, align, c};
}

// A painter that puts no caption on its picture.
template <class F>
ImageDef::Paint no_captions(F f) {
    return [f](Raster& r, Captions&) { f(r); };
}

}  // namespace sb::art
