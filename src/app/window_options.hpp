// window_options.hpp: what the command line asks of a run in a window, for whichever
// host opens the window (the desktop's: hosts/desktop/window_run.hpp).
#pragma once

#include <chrono>
#include <string>

namespace sb {

struct WindowOptions {
    std::string script;     // scripted input, fed as by a hand; empty: none
    std::string data;       // storage directory; empty: SDL's per-user directory
    std::string trace;      // a trace of every frame, as --headless writes it; empty: none
    std::string open;       // a beat code or link to open when the sequencer first shows; empty: none
    long long frames = -1;  // stop after this many frames; -1: run until closed
    double seconds = -1;    // stop after this much time on the loop's clock; -1: no limit
    bool stats = false;     // print the loop's and the mixer's figures at the end
    int width = 0, height = 0;  // the window's size in pixels; 0: the world's size, or the screen's
    // When the program began (steady clock); --stats reports the first frame's
    // presentation against it.
    std::chrono::steady_clock::time_point started = std::chrono::steady_clock::now();
};

}  // namespace sb
