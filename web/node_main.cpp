// node_main.cpp: the WebAssembly build's command line under node, on the real file
// system (NODERAWFS): a headless run exactly as the desktop binary's
//   node node/stepbeat.js --headless [--frames N] [--script FILE] [--trace FILE] [--data DIR]
// gives the same trace, messages and exit status. Screenshots, export and the window
// need the desktop's backends.
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "app/cli.hpp"
#include "app/headless_run.hpp"
#include "platform/file_storage.hpp"

namespace {

// Where SDL_GetPrefPath("stepbeat", "stepbeat") puts the desktop's files on Linux.
std::string default_data_dir() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && *xdg) return std::string(xdg) + "/stepbeat/stepbeat";
    const char* home = std::getenv("HOME");
    return std::string(home && *home ? home : ".") + "/.local/share/stepbeat/stepbeat";
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    sb::CommandLine cl;
    std::string error;
    if (!sb::parse_command_line(args, cl, error)) {
        std::cerr << "stepbeat: " << error << "\n";
        return 2;
    }
    if (cl.help) {
        std::cout << sb::kUsage;
        return 0;
    }
    if (!cl.headless || cl.export_wav || !cl.run.screenshots.empty()) {
        std::cerr << "stepbeat: this build runs --headless without --screenshot only; the window, screenshots "
                     "and export need the desktop build\n";
        return 2;
    }
    sb::FileStorage storage(cl.data.empty() ? default_data_dir() : cl.data);
    if (!storage.usable()) std::cerr << "stepbeat: cannot use the data directory " << storage.dir() << "\n";
    return sb::run_headless(cl.run, storage, nullptr, std::cerr);
}
