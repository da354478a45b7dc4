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

}  // namespace sb::art
