// main.cpp: the command line; assembles the app on the real or the headless backends.
// The window and the screenshot painter come from the window module (window_module.hpp),
// and libsndfile from the sound file module (lazy_sound_file.hpp), each mapped only when
// asked for: --version never loads either, a WAV export of the built-in sounds neither.
#include <chrono>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "app/beat_exports.hpp"
#include "app/cli.hpp"
#include "app/help.hpp"
#include "app/output_file.hpp"
#include "app/paths.hpp"
#include "hosts/desktop/lazy_sound_file.hpp"
#include "hosts/desktop/module_loader.hpp"
#include "platform/file_storage.hpp"

int main(int argc, char** argv) {
    sb::ignore_file_size_signal();
    const auto started = std::chrono::steady_clock::now();
    std::vector<std::string> args(argv + 1, argv + argc);
    sb::CommandLine cl;
    std::string error;
    if (!sb::parse_command_line(args, cl, error)) {
        // One line that says what is wrong; --help has the rest.
        std::cerr << "stepbeat: " << error << "\n";
        return 2;
    }
    std::string why;
    const std::string data = cl.data.empty() ? sb::default_data_dir(why) : cl.data;
    if (cl.help) {
        std::cout << (cl.export_wav ? sb::export_help_text(data) : sb::help_text(data));
        return 0;
    }
    if (cl.version) {
        std::cout << sb::version_text();
        return 0;
    }
    if (data.empty()) {
        std::cerr << "stepbeat: " << why << "\n";
        return 2;
    }
    if (const std::string bad = cl.data.empty() ? sb::check_files(cl, data) : ""; !bad.empty()) {
        std::cerr << "stepbeat: " << bad << "\n";
        return 2;
    }
    const std::string problem = sb::data_dir_problem(data);
    if (cl.export_wav) {
        if (!problem.empty()) {
            std::cerr << sb::cannot_use_data_dir(data, problem);
            return 2;
        }
        const std::string sounds = sb::installed_assets_dir() + "/sounds";
        sb::LazySndfileDecoder decoder(sounds);
        sb::LazySndfileWriter writer;
        return sb::run_export(cl.exp, data, sounds, decoder, writer, std::cout, std::cerr);
    }
    if (!cl.headless) {
        cl.window.started = started;
        cl.window.data = data;
        const sb::WindowModule* window = sb::load_window_module(std::cerr);
        if (!window) return 2;
        return window->run_window(cl.window, std::cerr);
    }

    sb::FileStorage storage(data);
    std::cerr << sb::data_dir_report(data, storage.usable());
    std::unique_ptr<sb::SurfacePainter> surface;
    if (!cl.run.screenshots.empty()) {
        const sb::WindowModule* window = sb::load_window_module(std::cerr);
        if (!window) return 2;
        surface = window->surface_painter(sb::installed_assets_dir() + "/fonts", cl.window.width > 0 ? cl.window.width : 1280,
                                             cl.window.width > 0 ? cl.window.height : 720, std::cerr);
        if (!surface) return 2;
    }
    // Headless, the saves screen's export goes into the data directory, never the user's
    // music folder, under names a run can tell in advance.
    const std::string sounds = sb::installed_assets_dir() + "/sounds";
    sb::LazySndfileDecoder decoder(sounds);
    sb::LazySndfileWriter writer;
    sb::BeatExports exports([&data] { return sb::ExportPlace{data + "/exports", "exports"}; }, data, sounds, decoder,
                            writer, std::cerr);
    return sb::run_headless(cl.run, storage, surface ? &surface->painter() : nullptr, std::cerr, &exports);
}
