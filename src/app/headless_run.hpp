// headless_run.hpp: the whole app with no window and no audio device, in virtual
// time, as fast as it can: scripted input in, a trace and screenshots out.
#pragma once

#include <functional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "platform/canvas.hpp"
#include "platform/storage.hpp"

namespace sb {

struct HeadlessOptions {
    long long frames = -1;  // -1: one frame after the script's last event, or 100
    std::string script;
    std::string trace;
    std::vector<std::pair<long long, std::string>> screenshots;  // frame, PNG path
    std::string open;  // a beat code or link to open when the sequencer first shows; empty: none
};

// Draws frames for screenshots; provided by a backend that can paint.
struct Painter {
    Canvas& canvas;
    // Saves the frame drawn last; false with the reason when the picture was not written.
    std::function<bool(const std::string& png_path, std::string& why)> save;
};

// Returns the process exit status; messages go to err.
int run_headless(const HeadlessOptions& opt, Storage& storage, Painter* painter, std::ostream& err);

}  // namespace sb
