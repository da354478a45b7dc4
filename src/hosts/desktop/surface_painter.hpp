// surface_painter.hpp: what the window would show, drawn without a window: the same
// SdlCanvas on SDL's software renderer over a 1280 x 720 surface, saved as PNG. Used
// by headless runs for screenshots. Free of SDL types for the command line.
#pragma once

#include <memory>
#include <ostream>
#include <string>

#include "app/headless_run.hpp"

namespace sb {

class SurfacePainter {
public:
    // nullptr (with a message on err) when the renderer or the fonts cannot be had.
    // Pictures of width x height pixels, the world letterboxed into them.
    static std::unique_ptr<SurfacePainter> create(const std::string& font_dir, int width, int height,
                                                  std::ostream& err);
    virtual ~SurfacePainter() = default;
    virtual Painter& painter() = 0;
};

}  // namespace sb
