#include "app/headless_run.hpp"

#include <fstream>
#include <memory>

#include "app/app.hpp"
#include "app/script_driver.hpp"
#include "app/trace.hpp"
#include "platform/headless/headless_services.hpp"
#include "platform/headless/recording_canvas.hpp"

namespace sb {

int run_headless(const HeadlessOptions& opt, Storage& storage, Painter* painter, std::ostream& err) {
    Script script;
    if (!load_run_script(opt.script, script, err)) return 2;
    std::unique_ptr<std::ofstream> trace;
    if (!opt.trace.empty()) {
        trace = std::make_unique<std::ofstream>(opt.trace, std::ios::binary | std::ios::trunc);
        if (!*trace) {
            err << "stepbeat: cannot write the trace file " << opt.trace << "\n";
            return 2;
        }
    }

    RecordingAudio audio;
    HeadlessServices hs(audio, storage);
    CallLog& log = hs.log;
    ScriptedPrompt& prompt = hs.prompt;
    App app(hs.services);

    NullCanvas null_canvas;
    RecordingCanvas canvas(painter ? painter->canvas : null_canvas);
    ScriptDriver driver(script, opt.script, app,
                        [&prompt](bool ok, const std::string& text) { return prompt.answer(ok, text); });

    long long frames = opt.frames;
    if (frames < 0) frames = opt.script.empty() ? 100 : driver.last_frame() + 2;

    app.start();
    for (long long f = 0; f < frames; ++f) {
        if (!driver.before_frame(f)) {
            err << "stepbeat: " << driver.error() << "\n";
            return 1;
        }
        app.frame(canvas);
        if (trace) {
            FrameRecord rec{audio.take(), log.take(), &canvas.texts};
            write_trace_line(*trace, app, rec);
        } else {
            audio.take();
            log.take();
        }
        for (const auto& [frame, path] : opt.screenshots) {
            if (frame != f) continue;
            if (!painter || !painter->save(path)) {
                err << "stepbeat: could not write the screenshot " << path << "\n";
                return 1;
            }
        }
    }
    if (trace) {
        trace->flush();
        if (!*trace) {
            err << "stepbeat: writing the trace file " << opt.trace << " failed\n";
            return 1;
        }
    }
    return 0;
}

}  // namespace sb
