// window_run.hpp: the app in a window on SDL2 with its audio device: the real
// services, input from mouse and touch, the paced frame loop. Free of SDL types so the
// command line can call it.
#pragma once

#include <ostream>

#include "app/window_options.hpp"

namespace sb {

// Returns the process exit status: 0; 1 for a script event that fails when its frame
// comes (a kind not on the shown screen); 2 for a script that cannot be read or parsed,
// or when the window or its fonts cannot be had.
int run_window(const WindowOptions& opt, std::ostream& err);

}  // namespace sb
