// Fuzzes the beat-code reader with arbitrary text: it never crashes; a code it accepts
// loads into the running app, which keeps a usable frame rate and plays only sounds of
// the table; and the loaded rhythm's own code reads back to the same values.
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <string_view>

#include "app/app.hpp"
#include "platform/audio.hpp"
#include "platform/file_storage.hpp"
#include "platform/headless/headless_services.hpp"
#include "platform/headless/recording_canvas.hpp"
#include "saves/beat_code.hpp"
#include "sequencer/resets.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    sb::BeatCode code;
    std::string why;
    if (!sb::decode_beat(text, code, why)) {
        if (why.empty()) std::abort();
        return 0;
    }
    static const std::string dir = [] {
        char tmpl[] = "/tmp/stepbeat-fuzz-code-XXXXXX";
        const char* made = mkdtemp(tmpl);
        if (!made) std::abort();
        return std::string(made);
    }();
    std::ostringstream quiet;
    sb::FileStorage storage(dir, quiet);
    sb::RecordingAudio audio;
    sb::HeadlessServices hs(audio, storage);
    sb::App app(hs.services);
    sb::NullCanvas canvas;
    app.start();
    while (app.world().name() != "main_r") app.frame(canvas);
    app.frame(canvas);
    sb::Context& ctx = app.context();
    sb::resets(ctx);
    sb::load_beat(code, ctx.g, ctx.world);
    // What was loaded has a code of its own, and that code reads back as it.
    sb::BeatCode again;
    if (!sb::decode_beat(sb::encode_beat(ctx.g, ctx.world), again, why)) std::abort();
    sb::GlobalState g2 = ctx.g;
    sb::load_beat(again, g2, ctx.world);
    if (!(g2.fields() == ctx.g.fields())) std::abort();
    for (int i = 0; i < 40; ++i) {
        const double rate = app.frame_rate();
        if (!(rate >= 1 && rate <= 240)) std::abort();
        app.frame(canvas);
        for (int asset : audio.take())
            if (asset < 0 || asset >= sb::kAssetCount) std::abort();
    }
    return 0;
}
