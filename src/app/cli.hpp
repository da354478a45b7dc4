// cli.hpp: the command line.
//   stepbeat [--script FILE] [--data DIR] [--frames N | --seconds S] [--size WxH] [--trace FILE] [--stats]
//                                    the app in a window
//   stepbeat --headless [--frames N] [--script FILE] [--trace FILE] [--data DIR]
//                       [--screenshot FRAME:FILE.png]... [--size WxH]
//   stepbeat export OUT [--preset NAME | --slot N | --file PATH | --script FILE]
//                       [--loops N | --seconds S] [--tempo LEVEL] [--seamless] [--data DIR]
#pragma once

#include <string>
#include <vector>

#include "app/export.hpp"
#include "app/headless_run.hpp"
#include "app/window_run.hpp"

namespace sb {

struct CommandLine {
    bool headless = false;
    bool export_wav = false;
    ExportOptions exp;
    bool help = false;
    bool version = false;
    std::string data;  // empty: the platform's per-user directory
    HeadlessOptions run;
    WindowOptions window;  // script, data and frames are copied in from above
};

// False with a message on a bad command line.
bool parse_command_line(const std::vector<std::string>& args, CommandLine& out, std::string& error);
extern const char* const kUsage;

}  // namespace sb
