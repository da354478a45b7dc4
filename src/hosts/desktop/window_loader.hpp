// window_loader.hpp: the command line's side of the window module (window_module.hpp),
// and where the executable's files lie, found without SDL.
#pragma once

#include <ostream>
#include <string>

#include "hosts/desktop/window_module.hpp"

namespace sb {

// The folder of the running executable, with a trailing '/' ("./" when unknown).
std::string executable_dir();
// The sounds' and fonts' folder: <bin>/assets in the build tree, <bin>/../share/stepbeat/assets
// installed (as sdl::assets_dir() finds it).
std::string installed_assets_dir();

// Maps the window module from a fixed place beside the executable (the build tree's
// <bin>/stepbeat-window.so, or <bin>/STEPBEAT_MODULE_DIR/stepbeat-window.so installed), never
// from a search path. nullptr, with one line on err, when it is missing or unusable.
const WindowModule* load_window_module(std::ostream& err);

}  // namespace sb
