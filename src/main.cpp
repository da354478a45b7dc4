// main.cpp: the command line; assembles the app on the real or the headless backends.
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "cli.hpp"
#include "platform/file_storage.hpp"

namespace {

std::string default_data_dir() {
    // The per-user data directory, as the platform layer would choose it.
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
        std::cerr << "stepbeat: " << error << "\n" << sb::kUsage;
        return 2;
    }
    if (cl.help) {
        std::cout << sb::kUsage;
        return 0;
    }
    sb::FileStorage storage(cl.data.empty() ? default_data_dir() : cl.data);
    if (!storage.usable()) std::cerr << "stepbeat: cannot use the data directory " << storage.dir() << "\n";
    return sb::run_headless(cl.run, storage, nullptr, std::cerr);
}
