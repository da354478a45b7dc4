// script.hpp: scripted input, one event a line: `FRAME VERB ARGS`.
//   press X Y | move X Y | release | tap KIND | hold KIND K | prompt TEXT | prompt-cancel
// Blank lines and lines starting with '#' are skipped. Coordinates are screen world
// units (relative to the camera). Parsing checks the form; whether a KIND is on the
// shown screen is known only when its frame comes.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace sb {

// Frames and hold lengths go up to a day at the fastest tempo: far beyond any real run,
// far below where frame arithmetic could overflow.
constexpr long long kMaxScriptFrames = 24LL * 3600 * 55;
constexpr unsigned long long kMaxScriptBytes = 64ULL << 20;

struct ScriptEvent {
    enum class Verb { press, move, release, tap, hold, prompt, prompt_cancel };
    long long frame = 0;
    int line = 0;
    Verb verb = Verb::move;
    double x = 0, y = 0;
    std::string kind;   // tap, hold
    long long k = 0;    // hold: frames held
    std::string text;   // prompt
};

struct Script {
    std::vector<ScriptEvent> events;  // sorted by frame, stable
    // The last frame in which the script does anything (a tap's release included).
    long long last_frame() const;
};

// Parses `text`; on a bad line returns false with "NAME:LINE: what is wrong" in error.
bool parse_script(const std::string& text, const std::string& name, Script& out, std::string& error);
bool load_script(const std::string& path, Script& out, std::string& error);
// For a run's --script: true with an empty script when path is empty; otherwise loads
// it, or says why not on err ("stepbeat: FILE:LINE: ...").
bool load_run_script(const std::string& path, Script& out, std::ostream& err);

}  // namespace sb
