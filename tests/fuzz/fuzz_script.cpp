// Fuzzes the script parser together with its driver: a script that parses is run
// headless, so that frame arithmetic on its events is reached (taps near the end of
// the frame range, holds of any length). No script may crash or overflow anything.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "app/session.hpp"
#include "platform/file_storage.hpp"
#include "platform/headless/recording_canvas.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    sb::Script script;
    std::string error;
    if (!sb::parse_script(text, "fuzz", script, error)) {
        if (error.rfind("fuzz:", 0) != 0 || error.size() > 400) std::abort();  // named, and short
        return 0;
    }
    static std::ostringstream quiet;
    static sb::FileStorage storage("/tmp/stepbeat-fuzz-script", quiet);
    sb::HeadlessSession run(nullptr, storage, script, "fuzz");
    sb::NullCanvas canvas;
    sb::FrameOutput out;
    run.start();
    // The driver's arithmetic on far events is reached in the first frames too: every
    // event is looked at as its frame comes, and the releases of taps and holds are
    // scheduled from them.
    const long long frames = std::min<long long>(run.session().script_last_frame() + 2, 240);
    for (long long f = 0; f < frames; ++f)
        if (!run.frame(canvas, out)) break;
    return 0;
}
