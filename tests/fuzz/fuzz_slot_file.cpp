// Fuzzes the save-slot reader with arbitrary file contents, then runs the app for a few
// frames on the rhythm it loaded: the reader never crashes, the app keeps running, no
// sound outside the table is ever played, and the frame loop's rate stays usable.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "app/app.hpp"
#include "platform/audio.hpp"
#include "platform/file_storage.hpp"
#include "platform/headless/headless_services.hpp"
#include "platform/headless/recording_canvas.hpp"
#include "saves/slot_file.hpp"
#include "sequencer/resets.hpp"

namespace {

const std::string& dir() {
    static const std::string d = [] {
        char tmpl[] = "/tmp/stepbeat-fuzz-slot-XXXXXX";
        const char* made = mkdtemp(tmpl);
        if (!made) std::abort();
        return std::string(made);
    }();
    return d;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    {
        std::ofstream f(dir() + "/save3.ini", std::ios::binary | std::ios::trunc);
        f.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    std::ostringstream quiet;
    sb::FileStorage storage(dir(), quiet);
    sb::RecordingAudio audio;
    sb::HeadlessServices hs(audio, storage);
    sb::App app(hs.services);
    sb::NullCanvas canvas;
    app.start();
    while (app.world().name() != "main_r") app.frame(canvas);
    app.frame(canvas);
    // What a slot's load does: the reset, then the file over it.
    sb::Context& ctx = app.context();
    const sb::Value name = sb::read_slot_name(ctx, 3);
    (void)name.text();
    sb::resets(ctx);
    sb::read_slot_file(ctx, 3);
    for (int i = 0; i < 40; ++i) {
        const double rate = app.frame_rate();
        if (!(rate >= 10 && rate <= 55)) std::abort();  // the loop can neither stop nor spin
        app.frame(canvas);
        for (int asset : audio.take())
            if (asset < 0 || asset >= sb::kAssetCount) std::abort();
    }
    return 0;
}
