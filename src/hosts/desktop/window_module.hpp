// window_module.hpp: what the desktop's window module (stepbeat-window.so: the window, the
// screenshot painter and SDL with its video, font and image libraries) hands the command
// line. The command line maps the module only when it opens a window or paints a
// screenshot, so that --version, an export or a headless run never load those libraries.
#pragma once

#include <memory>
#include <ostream>
#include <string>

#include "app/window_options.hpp"
#include "hosts/desktop/surface_painter.hpp"

namespace sb {

// Built with the command line from the same sources: a module of another build is
// refused rather than called with a layout it does not share.
inline constexpr int kWindowModuleAbi = 1;

struct WindowModule {
    int abi;
    unsigned long options_size;  // sizeof(WindowOptions) in the module
    // run_window() of window_run.hpp.
    int (*run_window)(const WindowOptions& opt, std::ostream& err);
    // SurfacePainter::create() of surface_painter.hpp.
    std::unique_ptr<SurfacePainter> (*surface_painter)(const std::string& font_dir, int width, int height,
                                                       std::ostream& err);
};

}  // namespace sb

// The module's one exported symbol.
extern "C" const sb::WindowModule* stepbeat_window_module();
