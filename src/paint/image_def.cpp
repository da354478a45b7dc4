/*
 * Turns a row of the image table into pixels: the painter fills a raster and adds captions, and
 * the raster packs both into a Picture. Size, whole picture and band multiply the scale by the
 * image's detail alike, so they agree.
 */
#include "paint/image_def.hpp"

namespace sb::art {

Picture paint(const ImageDef& def, double scale) {
    if (!def.paint || def.info.solid) return Picture{};
    scale *= def.info.detail;
    Raster r(def.info.w, def.info.h, scale);
    Captions caps;
    def.paint(r, caps);
    return r.finish(std::move(caps));
}

Size picture_size(const ImageDef& def, double scale) {
    if (!def.paint || def.info.solid) return Size{};
    // Cheap to build just for its rounding: a Raster allocates no pixels before its first shape.
    const Raster r(def.info.w, def.info.h, scale * def.info.detail);
    return Size{r.width(), r.height()};
}

Picture paint_rows(const ImageDef& def, double scale, int row0, int rows) {
    if (!def.paint || def.info.solid) return Picture{};
    scale *= def.info.detail;
    Raster r(def.info.w, def.info.h, scale, row0, rows);
    Captions caps;
    def.paint(r, caps);
    return r.finish(std::move(caps));
}

}  // namespace sb::art
