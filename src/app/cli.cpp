#include "app/cli.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>

#include "app/paths.hpp"
#include "model/tempo.hpp"
#include "platform/file_storage.hpp"
#include "platform/quote.hpp"
#include "saves/beat_code.hpp"

namespace sb {

const char* const kUsage =
    "usage: stepbeat [--open CODE] [--script FILE] [--data DIR] [--frames N | --seconds S] [--size WxH] [--trace FILE]\n"
    "                [--stats]\n"
    "       stepbeat --headless [--open CODE] [--frames N] [--script FILE] [--trace FILE] [--data DIR]\n"
    "                [--screenshot FRAME:FILE.png]... [--size WxH]\n"
    "       stepbeat export OUT [--preset NAME | --slot N | --file PATH | --script FILE]\n"
    "                [--loops N | --seconds S] [--tempo LEVEL] [--seamless] [--data DIR]\n"
    "                OUT: .wav, .flac, .ogg, .opus, .mp3 or .mid\n";

namespace {

enum class Count { ok, bad, too_large };

// A whole number written as plain digits: no sign, no spaces, no other base.
Count parse_count(const std::string& s, long long& out) {
    if (s.empty() || !std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; })) return Count::bad;
    out = 0;
    for (char ch : s) {
        const int d = ch - '0';
        if (out > (std::numeric_limits<long long>::max() - d) / 10) return Count::too_large;
        out = out * 10 + d;
    }
    return Count::ok;
}

// Seconds as a plain decimal number (no hex, "inf" or "nan"), finite and not negative.
bool parse_seconds(const std::string& s, double& out) { return parse_decimal(s, out) && out >= 0; }

// "OPTION takes WHAT, not 'VALUE'": every refused value is quoted back.
std::string refused(const std::string& option, const std::string& takes, const std::string& value) {
    return option + " takes " + takes + ", not " + quoted(value);
}

bool ends_with_png(const std::string& path) {
    if (path.size() < 4) return false;
    std::string ext = path.substr(path.size() - 4);
    for (char& ch : ext) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    return ext == ".png";
}

bool parse_export(const std::vector<std::string>& args, CommandLine& out, std::string& error) {
    out.export_wav = true;
    ExportOptions& e = out.exp;
    if (std::find_if(args.begin() + 1, args.end(), [](const std::string& a) { return a == "--help" || a == "-h"; }) !=
        args.end()) {
        out.help = true;
        return true;
    }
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
            error = "unknown argument " + quoted(a);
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
            const Count c = parse_count(v, e.loops);
            if (c == Count::too_large) {
                error = "--loops takes a whole number of loops, 1 or more: " + quoted(v) +
                        " is more than an export can hold (it lasts at most 24 hours)";
                return false;
            }
            if (c != Count::ok || e.loops < 1) {
                error = refused("--loops", "a whole number of loops, 1 or more", v);
                return false;
            }
        } else if (a == "--seconds") {
            if (!parse_seconds(v, e.seconds) || e.seconds <= 0 || e.seconds > kMaxExportSeconds) {
                error = refused("--seconds", "a duration in seconds, more than 0 and at most 86400 (24 hours)", v);
                return false;
            }
        } else if (a == "--tempo") {
            if (parse_count(v, n) != Count::ok || !tempo_level_valid(n)) {
                error = refused("--tempo",
                                "a tempo level from " + std::to_string(kMinTempoLevel) + " to " +
                                    std::to_string(kMaxTempoLevel),
                                v);
                return false;
            }
            e.tempo = static_cast<int>(n);
        } else if (a == "--preset") {
            e.source = ExportSource::preset;
            e.preset = v;
        } else if (a == "--slot") {
            if (parse_count(v, n) != Count::ok || n < 1 || n > 10) {
                error = refused("--slot", "a slot number from 1 to 10", v);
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
    if (!args.empty() && args[0] == "export") {
        if (!parse_export(args, out, error)) return false;
    } else {
        std::vector<std::string> seen;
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
            // A file option needs a name: an empty one would silently mean none.
            const auto file_value = [&](std::string& v, const char* what) {
                if (!value(v)) return false;
                if (v.empty()) error = a + " needs " + what;
                return !v.empty();
            };
            const bool option = a.size() > 2 && a.compare(0, 2, "--") == 0;
            // Only --screenshot may come more than once; a second --frames would
            // silently win over the first.
            if (option && a != "--screenshot") {
                if (std::find(seen.begin(), seen.end(), a) != seen.end()) {
                    error = a + " is given twice";
                    return false;
                }
                seen.push_back(a);
            }
            std::string v;
            if (a == "--headless") {
                out.headless = true;
            } else if (a == "--help" || a == "-h") {
                out.help = true;
            } else if (a == "--version") {
                out.version = true;
            } else if (a == "--frames") {
                if (!value(v)) return false;
                if (parse_count(v, out.run.frames) != Count::ok) {
                    error = refused("--frames", "a whole number of frames, 0 or more", v);
                    return false;
                }
            } else if (a == "--seconds") {
                if (!value(v)) return false;
                if (!parse_seconds(v, out.window.seconds)) {
                    error = refused("--seconds", "a duration in seconds, 0 or more", v);
                    return false;
                }
            } else if (a == "--stats") {
                out.window.stats = true;
            } else if (a == "--size") {
                if (!value(v)) return false;
                long long w = 0, h = 0;
                const size_t x = v.find('x');
                const Count cw = x == std::string::npos ? Count::bad : parse_count(v.substr(0, x), w);
                const Count ch = x == std::string::npos ? Count::bad : parse_count(v.substr(x + 1), h);
                if (cw == Count::bad || ch == Count::bad) {
                    error = refused("--size", "the window's WIDTHxHEIGHT in pixels, such as 2560x1440", v);
                    return false;
                }
                if (cw != Count::ok || ch != Count::ok || !size_allowed(w, h)) {
                    error = "--size " + quoted(v) + " is out of range: " + kSizeRange;
                    return false;
                }
                out.window.width = static_cast<int>(w);
                out.window.height = static_cast<int>(h);
            } else if (a == "--script") {
                if (!file_value(out.run.script, "the script to run")) return false;
            } else if (a == "--trace") {
                if (!file_value(out.run.trace, "the file to write the trace to")) return false;
            } else if (a == "--data") {
                if (!file_value(out.data, "a directory")) return false;
            } else if (a == "--open") {
                if (!value(out.run.open)) return false;
                BeatCode code;
                std::string why;
                if (!decode_beat(out.run.open, code, why)) {
                    error = "--open takes a beat code or its link: " + why;
                    return false;
                }
            } else if (a == "--screenshot") {
                if (!value(v)) return false;
                const size_t colon = v.find(':');
                long long frame = 0;
                if (colon == std::string::npos || parse_count(v.substr(0, colon), frame) != Count::ok ||
                    colon + 1 == v.size()) {
                    error = refused("--screenshot", "FRAME:FILE.png", v);
                    return false;
                }
                const std::string path = v.substr(colon + 1);
                if (!ends_with_png(path)) {
                    error = "--screenshot writes PNG pictures: its file's name must end in .png, not " + quoted(path);
                    return false;
                }
                out.run.screenshots.emplace_back(frame, path);
            } else {
                error = "unknown argument " + quoted(a);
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
        out.window.frames = out.run.frames;
        out.window.script = out.run.script;
        out.window.trace = out.run.trace;
        out.window.open = out.run.open;
        out.window.data = out.data;
    }
    if (out.help || out.version) return true;
    // Without --data the data directory is the per-user one, which the caller finds
    // and checks the outputs against (check_files).
    error = check_files(out, out.data);
    return error.empty();
}

bool size_allowed(long long w, long long h) {
    return w >= kMinSizeW && h >= kMinSizeH && w <= kMaxSizeSide && h <= kMaxSizeSide && w * h <= kMaxSizePixels;
}

const char* const kSizeRange =
    "64x36 up to 8192 pixels on a side and 33177600 pixels in all (7680x4320, or 8192x4050)";

std::string check_files(const CommandLine& cl, const std::string& data_dir) {
    struct Named {
        const char* what;
        std::string path;
    };
    std::vector<Named> outputs, inputs;
    if (cl.export_wav) {
        outputs.push_back({"the export", cl.exp.out});
        inputs.push_back({"the script", cl.exp.script});
        inputs.push_back({"the slot file", cl.exp.file});
    } else {
        outputs.push_back({"the trace", cl.run.trace});
        for (const auto& [frame, path] : cl.run.screenshots) outputs.push_back({"a screenshot", path});
        inputs.push_back({"the script", cl.run.script});
    }
    for (size_t i = 0; i < outputs.size(); ++i) {
        const Named& o = outputs[i];
        if (o.path.empty()) continue;
        // The data directory's files are the user's saves and sounds: a run reads them
        // and writes only its saves there.
        if (!data_dir.empty() && in_data_dir(o.path, data_dir))
            return o.what + std::string(" ") + quoted(o.path, kShownPath) + " is in the data directory " +
                   quoted(data_dir, kShownPath) + ", which holds the saved rhythms: write it elsewhere";
        for (const Named& in : inputs)
            if (same_file(o.path, in.path))
                return o.what + std::string(" ") + quoted(o.path, kShownPath) + " is " + in.what +
                       ": give it another name";
        for (size_t j = 0; j < i; ++j)
            if (same_file(o.path, outputs[j].path))
                return o.what + std::string(" ") + quoted(o.path, kShownPath) + " is also " + outputs[j].what +
                       ": give each output its own file";
    }
    return "";
}

}  // namespace sb
