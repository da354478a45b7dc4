/*
 * Turns a script, one event per line, into a list of events ordered by frame. load_run_script
 * calls load_script, which checks the file and reads it whole, and parse_script then handles the
 * text line by line. The first bad line stops the parse, and its message travels up through the
 * error string until load_run_script prints it. Events from lines before the bad one stay in the
 * output, so use it only after a true result.
 */
#include "platform/headless/script.hpp"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/quote.hpp"

namespace sb {
namespace {

// Accepts a number only if it fills the whole string: "12x" stops at the x and fails. The empty
// string needs its own check, because strtoll would stop at its end and pass it as 0.
bool parse_int(const std::string& s, long long& out) {
    if (s.empty()) return false;
    // strtoll sets errno on overflow but does not clear it on success, so an old value would
    // reject a good number.
    errno = 0;
    char* end = nullptr;
    const long long v = std::strtoll(s.c_str(), &end, 10);
    if (errno != 0 || *end != '\0') return false;
    out = v;
    return true;
}

bool parse_double(const std::string& s, double& out) {
    if (s.empty()) return false;
    errno = 0;
    char* end = nullptr;
    const double v = std::strtod(s.c_str(), &end);
    // strtod also reads "inf" and "nan", which the isfinite test turns away.
    if (errno != 0 || *end != '\0' || !std::isfinite(v)) return false;
    out = v;
    return true;
}

std::vector<std::string> words(const std::string& s) {
    std::istringstream in(s);
    std::vector<std::string> w;
    for (std::string t; in >> t;) w.push_back(t);
    return w;
}

}  // namespace

// The last frame that the events reach, or -1 with no events. A tap at frame 10 reaches 11, and a
// hold at frame 10 with k 5 reaches 15. The maximum is taken over all events because a long early
// hold can outlast later ones.
long long Script::last_frame() const {
    long long last = -1;
    for (const auto& e : events) {
        long long f = e.frame;
        if (e.verb == ScriptEvent::Verb::tap) f += 1;
        if (e.verb == ScriptEvent::Verb::hold) f += e.k;
        last = std::max(last, f);
    }
    return last;
}

bool parse_script(const std::string& text, const std::string& name, Script& out, std::string& error) {
    out.events.clear();
    // A byte-order mark that an editor put in front of the first line is not part of it.
    const bool bom = text.size() >= 3 && text.compare(0, 3, "\xEF\xBB\xBF") == 0;
    std::istringstream in(bom ? text.substr(3) : text);
    std::string line;
    int n = 0;
    // Captures n by reference, so a message names the line being parsed at that moment; it returns
    // false so that callers can return its result directly.
    const auto fail = [&](const std::string& what) {
        error = printable(name) + ":" + std::to_string(n) + ": " + what;
        return false;
    };
    while (std::getline(in, line)) {
        // Counted before blank and comment lines are skipped, so the numbers match those in an
        // editor.
        ++n;
        // getline leaves the carriage return of a CRLF file, which would otherwise end up in a
        // prompt's text.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const size_t first = line.find_first_not_of(" \t");
        if (first == std::string::npos || line[first] == '#') continue;

        ScriptEvent ev;
        ev.line = n;
        // FRAME and VERB; the rest of the line is the verb's arguments.
        const size_t f_end = line.find_first_of(" \t", first);
        // When the line holds nothing but the number, f_end is npos and substr simply takes the
        // rest; the missing verb is reported further down.
        if (!parse_int(line.substr(first, f_end - first), ev.frame) || ev.frame < 0)
            return fail("expected a frame number (0 or more) at the start of the line, not " +
                        quoted(line.substr(first, f_end - first)));
        if (ev.frame > kMaxScriptFrames)
            return fail("a frame number goes up to " + std::to_string(kMaxScriptFrames) +
                        " (a day at 55 frames per second)");
        if (f_end == std::string::npos) return fail("expected a verb after the frame number");
        const size_t v_start = line.find_first_not_of(" \t", f_end);
        // Reached when only blanks follow the number.
        if (v_start == std::string::npos) return fail("expected a verb after the frame number");
        const size_t v_end = line.find_first_of(" \t", v_start);
        const std::string verb = line.substr(v_start, v_end - v_start);
        // `prompt TEXT` keeps the rest of the line exactly, after one separating space.
        const std::string rest = v_end == std::string::npos ? "" : line.substr(v_end + 1);
        const std::vector<std::string> args = words(rest);

        if (verb == "press" || verb == "move") {
            ev.verb = verb == "press" ? ScriptEvent::Verb::press : ScriptEvent::Verb::move;
            if (args.size() != 2 || !parse_double(args[0], ev.x) || !parse_double(args[1], ev.y))
                return fail(verb + " takes two numbers: X Y, not " + quoted(rest));
        } else if (verb == "release") {
            ev.verb = ScriptEvent::Verb::release;
            if (!args.empty()) return fail("release takes no arguments, not " + quoted(rest));
        } else if (verb == "tap") {
            ev.verb = ScriptEvent::Verb::tap;
            if (args.size() != 1) return fail("tap takes one element kind, not " + quoted(rest));
            ev.kind = args[0];
        } else if (verb == "hold") {
            ev.verb = ScriptEvent::Verb::hold;
            if (args.size() != 2 || !parse_int(args[1], ev.k) || ev.k < 1 || ev.k > kMaxScriptFrames)
                return fail("hold takes an element kind and a number of frames (1 to " +
                            std::to_string(kMaxScriptFrames) + "), not " + quoted(rest));
            ev.kind = args[0];
        } else if (verb == "prompt") {
            ev.verb = ScriptEvent::Verb::prompt;
            // Taken from rest and not from args, so inner and trailing blanks survive: two spaces
            // after the verb leave one at the start of the text.
            ev.text = rest;
        } else if (verb == "prompt-cancel") {
            ev.verb = ScriptEvent::Verb::prompt_cancel;
            if (!args.empty()) return fail("prompt-cancel takes no arguments, not " + quoted(rest));
        } else {
            return fail("unknown verb " + quoted(verb) + " (press, move, release, tap, hold, prompt, prompt-cancel)");
        }
        out.events.push_back(std::move(ev));
    }
    // The sort must be stable: a press and a release on the same frame have to keep the order they
    // have in the script.
    std::stable_sort(out.events.begin(), out.events.end(),
                     [](const ScriptEvent& a, const ScriptEvent& b) { return a.frame < b.frame; });
    return true;
}

bool load_script(const std::string& path, Script& out, std::string& error) {
    // A directory would read as an empty script, a FIFO could block the run forever.
    std::error_code ec;
    const auto status = std::filesystem::status(path, ec);
    if (ec || !std::filesystem::is_regular_file(status)) {
        error = printable(path) + ": cannot read the script (" +
                (ec ? ec.message() : std::filesystem::is_directory(status) ? "a directory" : "not a regular file") + ")";
        return false;
    }
    // If the size cannot be read, file_size returns the largest possible value, so that case is
    // refused here too.
    if (std::filesystem::file_size(path, ec) > kMaxScriptBytes) {
        error = printable(path) + ": cannot read the script (larger than " + std::to_string(kMaxScriptBytes >> 20) + " MiB)";
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = printable(path) + ": cannot read the script";
        return false;
    }
    std::ostringstream ss;
    // An empty file sets the fail bit on ss, but str() is still empty and parses as a script
    // without events.
    ss << in.rdbuf();
    return parse_script(ss.str(), path, out, error);
}

bool load_run_script(const std::string& path, Script& out, std::ostream& err) {
    // Cleared here as well, since load_script can fail before parse_script gets to clear it. An
    // empty path means no script and counts as success.
    out.events.clear();
    if (path.empty()) return true;
    std::string error;
    if (load_script(path, out, error)) return true;
    err << "stepbeat: " << error << "\n";
    return false;
}

}  // namespace sb
