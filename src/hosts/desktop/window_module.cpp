// window_module.cpp: the window module's entry: the window and the screenshot painter.
#include "hosts/desktop/window_module.hpp"

#include "hosts/desktop/window_run.hpp"

extern "C" __attribute__((visibility("default"))) const sb::WindowModule* stepbeat_window_module() {
    static const sb::WindowModule module{sb::kWindowModuleAbi, sizeof(sb::WindowOptions), &sb::run_window,
                                         &sb::SurfacePainter::create};
    return &module;
}
