// node_main.cpp: the WebAssembly build's command line under node, on the real file
// system (NODERAWFS): a headless run exactly as the desktop binary's
//   node node/stepbeat.js --headless [--frames N] [--script FILE] [--trace FILE] [--data DIR]
// gives the same trace, messages and exit status, and
//   node node/stepbeat.js export OUT.wav|OUT.mid [--sounds DIR] [EXPORT OPTIONS]
// writes the bytes the desktop's export writes (the core's own WAV reader and writer);
// --sounds names the built-in sounds (a native build's assets/sounds). Screenshots, the
// other formats and the window need the desktop's backends.
#include <iostream>
#include <string>
#include <vector>

#include "app/beat_exports.hpp"
#include "app/cli.hpp"
#include "app/export.hpp"
#include "app/headless_run.hpp"
#include "app/paths.hpp"
#include "hosts/web/no_writer.hpp"
#include "platform/file_storage.hpp"
#include "platform/wav_reader.hpp"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string sounds = "sounds";
    for (size_t i = 0; i + 1 < args.size(); ++i)
        if (args[i] == "--sounds") {
            sounds = args[i + 1];
            args.erase(args.begin() + static_cast<std::ptrdiff_t>(i), args.begin() + static_cast<std::ptrdiff_t>(i) + 2);
            break;
        }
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
    sb::PcmWavDecoder decoder;
    sb::NoWriter writer;
    // The desktop's per-user directory, by the same XDG rules.
    std::string why;
    const std::string data = cl.data.empty() ? sb::default_data_dir(why) : cl.data;
    if (data.empty()) {
        std::cerr << "stepbeat: " << why << "\n";
        return 2;
    }
    if (cl.export_wav) return sb::run_export(cl.exp, data, sounds, decoder, writer, std::cout, std::cerr);
    if (!cl.headless || !cl.run.screenshots.empty()) {
        std::cerr << "stepbeat: this build runs --headless without --screenshot only; the window, screenshots "
                     "and export need the desktop build\n";
        return 2;
    }
    sb::FileStorage storage(data);
    std::cerr << sb::data_dir_report(storage.dir(), storage.usable());
    // As the desktop's headless run: the saves screen's export into the data directory.
    sb::BeatExports exports([&data] { return sb::ExportPlace{data + "/exports", "exports"}; }, data, sounds, decoder,
                            writer, std::cerr);
    return sb::run_headless(cl.run, storage, nullptr, std::cerr, &exports);
}
