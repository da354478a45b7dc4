// cli.hpp: the command line.
//   stepbeat                         the app in a window
//   stepbeat --headless [--frames N] [--script FILE] [--trace FILE] [--data DIR]
//                       [--screenshot FRAME:FILE.png]...
// --script and --data also work with the window.
#pragma once

#include <string>
#include <vector>

#include "app/headless_run.hpp"

namespace sb {

struct CommandLine {
    bool headless = false;
    bool help = false;
    std::string data;  // empty: the platform's per-user directory
    HeadlessOptions run;
};

// False with a message on a bad command line.
bool parse_command_line(const std::vector<std::string>& args, CommandLine& out, std::string& error);
extern const char* const kUsage;

}  // namespace sb
