// cli.hpp: the command line.
//   stepbeat [--script FILE] [--data DIR] [--frames N | --seconds S] [--size WxH] [--trace FILE] [--stats]
//                                    the app in a window
//   stepbeat --headless [--frames N] [--script FILE] [--trace FILE] [--data DIR]
//                       [--screenshot FRAME:FILE.png]... [--size WxH]
//   stepbeat export OUT [--preset NAME | --slot N | --file PATH | --script FILE | --code CODE]
//                       [--loops N | --seconds S] [--tempo LEVEL] [--seamless] [--data DIR]
#pragma once

#include <string>
#include <vector>

#include "app/export.hpp"
#include "app/headless_run.hpp"
#include "app/window_options.hpp"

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

// False with a message on a bad command line. The files it names are checked as
// check_files() does, against the data directory when --data names it.
bool parse_command_line(const std::vector<std::string>& args, CommandLine& out, std::string& error);
extern const std::string kUsage;

// What a run's outputs may not be, "" when they are none of it: a file in the data
// directory (its saves and sounds are the user's), one of the run's inputs (the script,
// a slot file), or the same file as another output (a trace and a screenshot). An
// empty data_dir leaves out the first.
std::string check_files(const CommandLine& cl, const std::string& data_dir);

// --size: a picture of 16384 x 16384 pixels took 48 s and 5.4 GB to draw and save; 8K
// is as large as any screen or poster print asks.
constexpr long long kMinSizeW = 64, kMinSizeH = 36;
constexpr long long kMaxSizeSide = 8192;
constexpr long long kMaxSizePixels = 7680LL * 4320;
bool size_allowed(long long w, long long h);
extern const char* const kSizeRange;  // the bounds above, for messages and the help

}  // namespace sb
