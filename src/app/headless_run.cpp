/*
 * Plays a script through a session frame by frame and turns each frame into a trace line and any
 * screenshots asked for. Inputs are checked before the first frame, so a bad script, trace path or
 * screenshot frame ends with status 2, while a failure during the run ends with 1. Each frame is
 * drawn through a recording canvas, whose texts go into the trace, and then the painter saves what
 * was drawn.
 */
#include "app/headless_run.hpp"

#include <algorithm>
#include <fstream>
#include <memory>

#include "app/session.hpp"
#include "app/trace.hpp"
#include "platform/headless/recording_canvas.hpp"
#include "platform/quote.hpp"

namespace sb {

int run_headless(const HeadlessOptions& opt, Storage& storage, Painter* painter, std::ostream& err,
                 Exports* exports) {
    Script script;
    if (!load_run_script(opt.script, script, err)) return 2;
    std::unique_ptr<std::ofstream> trace;
    if (!opt.trace.empty()) {
        // The script is loaded before this, so one that cannot be read returns without truncating
        // an earlier trace.
        trace = std::make_unique<std::ofstream>(opt.trace, std::ios::binary | std::ios::trunc);
        if (!*trace) {
            err << "stepbeat: cannot write the trace file " << printable(opt.trace) << "\n";
            return 2;
        }
    }

    HeadlessSession run(nullptr, storage, script, opt.script, exports);
    // An explicit count wins. Otherwise a script whose last event is in frame 60 gives 62 frames,
    // 0 to 61, which is one frame after the event.
    const long long frames = opt.frames >= 0 ? opt.frames : opt.script.empty() ? 100 : run.session().script_last_frame() + 2;
    for (const auto& [frame, path] : opt.screenshots)
        if (frame >= frames) {
            err << "stepbeat: the screenshot of frame " << frame << " would never be taken: the run has frames 0 to "
                << frames - 1 << "\n";
            return 2;
        }
    NullCanvas null_canvas;
    // With no painter the drawing goes to a null canvas, but the texts are still recorded for the
    // trace.
    RecordingCanvas canvas(painter ? painter->canvas : null_canvas);
    FrameOutput out;

    run.session().app().history().opened = opt.open;
    run.start();
    // The app takes one button change a frame: events that queued up behind one another
    // (taps in successive frames) are taken after the script's last frame, and a run to
    // the script's end goes on until the last of them is taken, and one frame more.
    const bool to_script_end = opt.frames < 0 && !opt.script.empty();
    long long end = frames;
    for (long long f = 0; f < end; ++f) {
        if (!run.frame(canvas, out)) {
            err << "stepbeat: " << run.session().error() << "\n";
            return 1;
        }
        if (trace) write_trace_line(*trace, run.app(), FrameRecord{out.plays, out.calls, &canvas.texts});
        for (const auto& [frame, path] : opt.screenshots) {
            if (frame != f) continue;
            // This reason stands when there is no painter; a save that fails can replace it with
            // its own.
            std::string why = "nothing to draw it with";
            if (!painter || !painter->save(path, why)) {
                err << "stepbeat: could not write the screenshot " << printable(path) << ": " << why << "\n";
                return 1;
            }
        }
        // Input still waiting after frame f is taken in f + 1 at the earliest, and f + 2 is the
        // extra frame, so the end moves to f + 3. It is tested again each frame, so a longer queue
        // keeps pushing the end back.
        if (to_script_end && run.app().engine().input_pending()) end = std::max(end, f + 3);
    }
    if (trace) {
        // Writes are buffered, so a full disk may show only on the flush; without it the run could
        // return 0 with an incomplete trace.
        trace->flush();
        if (!*trace) {
            err << "stepbeat: writing the trace file " << printable(opt.trace) << " failed\n";
            return 1;
        }
    }
    return 0;
}

}  // namespace sb
