#include "app/cli.hpp"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>

#include "app/paths.hpp"
#include "model/tempo.hpp"

namespace sb {

const char* const kUsage =
    "usage: stepbeat [--script FILE] [--data DIR] [--frames N | --seconds S] [--size WxH] [--trace FILE] [--stats]\n"
    "       stepbeat --headless [--frames N] [--script FILE] [--trace FILE] [--data DIR]\n"
    "                [--screenshot FRAME:FILE.png]... [--size WxH]\n"
    "       stepbeat export OUT [--preset NAME | --slot N | --file PATH | --script FILE]\n"
    "                [--loops N | --seconds S] [--tempo LEVEL] [--seamless] [--data DIR]\n"
    "                OUT: .wav, .flac, .ogg, .opus, .mp3 or .mid\n";

namespace {

bool parse_count(const std::string& s, long long& out) {
    if (s.empty() || s[0] == '-') return false;
    errno = 0;
    char* end = nullptr;
    out = std::strtoll(s.c_str(), &end, 10);
    return errno == 0 && *end == '\0';
}

bool parse_seconds(const std::string& s, double& out) {
    char* end = nullptr;
    out = std::strtod(s.c_str(), &end);
    return !s.empty() && *end == '\0' && out >= 0 && std::isfinite(out);
}

bool parse_export(const std::vector<std::string>& args, CommandLine& out, std::string& error) {
    out.export_wav = true;
    ExportOptions& e = out.exp;
    if (args.size() < 2 || args[1].empty() || args[1][0] == '-') {
        error = "export needs the file to write: stepbeat export OUT.wav (or .flac, .ogg, .opus, .mp3, .mid)";
        return false;
    }
    e.out = args[1];
    std::vector<std::string> seen, sources;
    for (size_t i = 2; i < args.size(); ++i) {
        const std::string& a = args[i];
        const bool known = a == "--preset" || a == "--slot" || a == "--file" || a == "--script" || a == "--loops" ||
                           a == "--seconds" || a == "--tempo" || a == "--data" || a == "--seamless";
        if (!known) {
            error = "unknown argument '" + a + "'";
            return false;
        }
        if (std::find(seen.begin(), seen.end(), a) != seen.end()) {
            error = a + " is given twice";
            return false;
        }
        seen.push_back(a);
        if (a == "--seamless") {
            e.seamless = true;
            continue;
        }
        if (i + 1 >= args.size()) {
            error = a + " needs a value";
            return false;
        }
        const std::string& v = args[++i];
        long long n = 0;
        if (a == "--preset" || a == "--slot" || a == "--file" || a == "--script") sources.push_back(a);
        if (a == "--loops") {
            if (!parse_count(v, e.loops) || e.loops < 1) {
                error = "--loops takes a whole number of loops, 1 or more";
                return false;
            }
        } else if (a == "--seconds") {
            if (!parse_seconds(v, e.seconds) || e.seconds <= 0 || e.seconds > kMaxExportSeconds) {
                error = "--seconds takes a duration in seconds, more than 0 and at most 86400 (24 hours)";
                return false;
            }
        } else if (a == "--tempo") {
            if (!parse_count(v, n) || !tempo_level_valid(n)) {
                error = "--tempo takes a tempo level from " + std::to_string(kMinTempoLevel) + " to " +
                        std::to_string(kMaxTempoLevel);
                return false;
            }
            e.tempo = static_cast<int>(n);
        } else if (a == "--preset") {
            e.source = ExportSource::preset;
            e.preset = v;
        } else if (a == "--slot") {
            if (!parse_count(v, n) || n < 1 || n > 10) {
                error = "--slot takes a slot number from 1 to 10";
                return false;
            }
            e.source = ExportSource::slot;
            e.slot = static_cast<int>(n);
        } else if (a == "--file") {
            if (v.empty()) {
                error = "--file needs the slot file to read";
                return false;
            }
            e.source = ExportSource::file;
            e.file = v;
        } else if (a == "--script") {
            if (v.empty()) {
                error = "--script needs the script to run";
                return false;
            }
            e.source = ExportSource::script;
            e.script = v;
        } else if (a == "--data") {
            if (v.empty()) {
                error = "--data needs a directory";
                return false;
            }
            out.data = v;
        }
    }
    if (sources.size() > 1) {
        error = sources[0] + " and " + sources[1] + " cannot be combined: the rhythm comes from one source";
        return false;
    }
    if (e.loops >= 0 && e.seconds >= 0) {
        error = "--loops and --seconds cannot be combined";
        return false;
    }
    if (e.seamless && e.seconds >= 0) {
        error = "--seamless makes whole loops: give --loops, not --seconds";
        return false;
    }
    return true;
}

}  // namespace

bool parse_command_line(const std::vector<std::string>& args, CommandLine& out, std::string& error) {
    if (!args.empty() && args[0] == "export") return parse_export(args, out, error);
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        const auto value = [&](std::string& v) {
            if (i + 1 >= args.size()) {
                error = a + " needs a value";
                return false;
            }
            v = args[++i];
            return true;
        };
        std::string v;
        if (a == "--headless") {
            out.headless = true;
        } else if (a == "--help" || a == "-h") {
            out.help = true;
        } else if (a == "--version") {
            out.version = true;
        } else if (a == "--frames") {
            if (!value(v)) return false;
            if (!parse_count(v, out.run.frames)) {
                error = "--frames takes a whole number of frames, 0 or more";
                return false;
            }
        } else if (a == "--seconds") {
            if (!value(v)) return false;
            char* end = nullptr;
            out.window.seconds = std::strtod(v.c_str(), &end);
            if (v.empty() || *end != '\0' || !(out.window.seconds >= 0) || !std::isfinite(out.window.seconds)) {
                error = "--seconds takes a duration in seconds, 0 or more";
                return false;
            }
        } else if (a == "--stats") {
            out.window.stats = true;
        } else if (a == "--size") {
            if (!value(v)) return false;
            long long w = 0, h = 0;
            const size_t x = v.find('x');
            if (x == std::string::npos || !parse_count(v.substr(0, x), w) || !parse_count(v.substr(x + 1), h) ||
                w < 64 || h < 36 || w > 16384 || h > 16384) {
                error = "--size takes the window's WIDTHxHEIGHT in pixels, such as 2560x1440";
                return false;
            }
            out.window.width = static_cast<int>(w);
            out.window.height = static_cast<int>(h);
        } else if (a == "--script") {
            if (!value(out.run.script)) return false;
        } else if (a == "--trace") {
            if (!value(out.run.trace)) return false;
        } else if (a == "--data") {
            if (!value(out.data)) return false;
        } else if (a == "--screenshot") {
            if (!value(v)) return false;
            const size_t colon = v.find(':');
            long long frame = 0;
            if (colon == std::string::npos || !parse_count(v.substr(0, colon), frame) || colon + 1 == v.size()) {
                error = "--screenshot takes FRAME:FILE.png";
                return false;
            }
            out.run.screenshots.emplace_back(frame, v.substr(colon + 1));
        } else {
            error = "unknown argument '" + a + "'";
            return false;
        }
    }
    if (!out.headless && !out.run.screenshots.empty()) {
        error = "--screenshot goes with --headless";
        return false;
    }
    if (out.headless && out.window.width > 0 && out.run.screenshots.empty()) {
        error = "--size goes with the window, or with --screenshot";
        return false;
    }
    if (out.headless && (out.window.seconds >= 0 || out.window.stats)) {
        error = "--seconds and --stats go with the window";
        return false;
    }
    if (out.window.seconds >= 0 && out.run.frames >= 0) {
        error = "--frames and --seconds cannot be combined";
        return false;
    }
    // A run never writes over its own input.
    if (!out.run.script.empty()) {
        if (same_file(out.run.trace, out.run.script)) {
            error = "the trace file is the script: give the trace another name";
            return false;
        }
        for (const auto& [frame, path] : out.run.screenshots)
            if (same_file(path, out.run.script) || same_file(path, out.run.trace)) {
                error = "a screenshot would overwrite the script or the trace: give it another name";
                return false;
            }
    }
    out.window.frames = out.run.frames;
    out.window.script = out.run.script;
    out.window.trace = out.run.trace;
    out.window.data = out.data;
    return true;
}

}  // namespace sb
