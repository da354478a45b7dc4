// module_loader.hpp: the command line's side of the window module (window_module.hpp) and
// the sound file module (sound_module.hpp), and where the executable's files lie, found
// without SDL. Modules come from a fixed place beside the executable (the build tree's
// <bin>/NAME, or <bin>/STEPBEAT_MODULE_DIR/NAME installed), never from a search path.
#pragma once

#include <ostream>
#include <string>

#include "hosts/desktop/sound_module.hpp"
#include "hosts/desktop/window_module.hpp"

namespace sb {

// The folder of the running executable, with a trailing '/' ("./" when unknown).
std::string executable_dir();
// The sounds' and fonts' folder: <bin>/assets in the build tree, <bin>/../share/stepbeat/assets
// installed (as sdl::assets_dir() finds it).
std::string installed_assets_dir();

// The window module; nullptr, with one line on err, when it is missing or unusable.
const WindowModule* load_window_module(std::ostream& err);
// The sound file module, mapped once; nullptr, and why not in a few words, when it is
// missing or unusable.
const SoundModule* load_sound_module(std::string& why);

}  // namespace sb
