/*
 * Turns the command line into a CommandLine, or into one line that says why it was refused. The
 * first word picks the grammar: "export" has its own, and everything else is a run, in the window
 * or headless. Both walk the arguments against a table of options, whose entries check their own
 * value and store it at once; what options may not be together is judged after the walk, when
 * their order no longer matters. Last, the files to be written are compared with the data
 * directory, the files to be read and each other, unless help or the version was asked for.
 */
#include "app/cli.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <iterator>
#include <limits>

#include "app/paths.hpp"
#include "model/tempo.hpp"
#include "platform/export_formats.hpp"
#include "platform/file_storage.hpp"
#include "platform/quote.hpp"
#include "saves/beat_code.hpp"

namespace sb {

// The endings after OUT come from export_extensions(), so they are not kept in step by hand here.
const std::string kUsage =
    std::string("usage: stepbeat [--open CODE] [--script FILE] [--data DIR] [--frames N | --seconds S] [--size WxH] [--trace FILE]\n"
    "                [--stats]\n"
    "       stepbeat --headless [--open CODE] [--frames N] [--script FILE] [--trace FILE] [--data DIR]\n"
    "                [--screenshot FRAME:FILE.png]... [--size WxH]\n"
    "       stepbeat export OUT [--preset NAME | --slot N | --file PATH | --script FILE | --code CODE]\n"
    "                [--loops N | --seconds S] [--tempo LEVEL] [--seamless] [--data DIR]\n") +
    "                OUT: " + export_extensions(" or ") + "\n";

namespace {

// too_large is kept apart from bad so that --loops and --size can say a well-formed number is out
// of range. The other callers refuse both alike.
enum class Count { ok, bad, too_large };

// A whole number written as plain digits: no sign, no spaces, no other base.
Count parse_count(const std::string& s, long long& out) {
    // The empty string is tested by itself, as all_of is true of no characters. All the digits are
    // checked before any is added up, so a very long number with a letter at its end is bad, not
    // too_large.
    if (s.empty() || !std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; })) return Count::bad;
    out = 0;
    for (char ch : s) {
        const int d = ch - '0';
        // Tested before the multiplication, which could overflow. The largest value is
        // 9223372036854775807: with 922337203685477580 read so far, a next digit of 7 still passes
        // and reaches it exactly, while 8 lowers the limit to 922337203685477579 and is refused.
        // On refusal, out keeps the digits read so far, so callers go by the result and not by
        // out.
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

// Upper and lower case both pass, so "A.PNG" is accepted. The cast to unsigned char is needed
// because tolower() is undefined for the negative values a plain char can hold.
bool ends_with_png(const std::string& path) {
    if (path.size() < 4) return false;
    std::string ext = path.substr(path.size() - 4);
    for (char& ch : ext) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    return ext == ".png";
}

// A file option's value: a name is needed, as an empty one would silently mean none.
bool named(const std::string& v, std::string& to, const char* message, std::string& error) {
    to = v;
    if (v.empty()) error = message;
    return !v.empty();
}

// The decoded beat is dropped: this only proves that the text decodes. The callers store the text
// itself, for whoever runs the command to decode again.
bool beat_code_ok(const std::string& v, const char* option, std::string& error) {
    BeatCode code;
    std::string why;
    if (decode_beat(v, code, why)) return true;
    error = std::string(option) + " takes a beat code or its link: " + why;
    return false;
}

// An option: whether it takes a value, and what it does with it; false with the message
// of a refused value. A flag's `take` is given "".
struct Option {
    const char* name;
    bool value;
    // A plain function pointer, so an entry's lambda can capture nothing: all it reads and changes
    // comes through its arguments.
    bool (*take)(const std::string& v, CommandLine& out, std::string& error);
};

// The whole argument must match, so "--loops=4" is unknown. The result points into the table
// itself, and parse_export() relies on that to tell an entry's position.
const Option* option_named(const std::string& a, const Option* begin, const Option* end) {
    const Option* o = std::find_if(begin, end, [&](const Option& opt) { return a == opt.name; });
    return o == end ? nullptr : o;
}

// Gives back true so that it can end an entry's chain of && tests: the source is then set only
// when the value was accepted.
bool source_is(ExportOptions& e, ExportSource source) {
    e.source = source;
    return true;
}

// `stepbeat export`'s options. The five sources, each the rhythm's one source, first.
constexpr size_t kExportSources = 5;
const Option kExportOpts[] = {
    {"--preset", true,
     [](const std::string& v, CommandLine& out, std::string&) {
         // Any name is taken here, even an empty one; whether such a preset exists is not checked
         // while parsing.
         out.exp.preset = v;
         return source_is(out.exp, ExportSource::preset);
     }},
    {"--slot", true,
     [](const std::string& v, CommandLine& out, std::string& error) {
         long long n = 0;
         // The range is checked on the long long, before the cast to int below could cut a larger
         // number down to one that looks valid.
         if (parse_count(v, n) != Count::ok || n < 1 || n > 10) {
             error = refused("--slot", "a slot number from 1 to 10", v);
             return false;
         }
         out.exp.slot = static_cast<int>(n);
         return source_is(out.exp, ExportSource::slot);
     }},
    {"--file", true,
     [](const std::string& v, CommandLine& out, std::string& error) {
         return named(v, out.exp.file, "--file needs the slot file to read", error) &&
                source_is(out.exp, ExportSource::file);
     }},
    {"--script", true,
     [](const std::string& v, CommandLine& out, std::string& error) {
         return named(v, out.exp.script, "--script needs the script to run", error) &&
                source_is(out.exp, ExportSource::script);
     }},
    // Checked now, as --open checks it: a bad code is one line and nothing is mixed.
    {"--code", true,
     [](const std::string& v, CommandLine& out, std::string& error) {
         out.exp.code = v;
         return beat_code_ok(v, "--code", error) && source_is(out.exp, ExportSource::code);
     }},
    {"--loops", true,
     [](const std::string& v, CommandLine& out, std::string& error) {
         const Count c = parse_count(v, out.exp.loops);
         if (c == Count::too_large) {
             error = "--loops takes a whole number of loops, 1 or more: " + quoted(v) +
                     " is more than an export can hold (it lasts at most 24 hours)";
             return false;
         }
         // The result of the parse is tested first, because a bad value can leave the loops as
         // they were. "0" parses well and is refused by the second test.
         if (c != Count::ok || out.exp.loops < 1) {
             error = refused("--loops", "a whole number of loops, 1 or more", v);
             return false;
         }
         return true;
     }},
    {"--seconds", true,
     [](const std::string& v, CommandLine& out, std::string& error) {
         double& s = out.exp.seconds;
         // parse_seconds() lets 0 through, which suits a window's run; an export needs some
         // length, so 0 is refused here.
         if (parse_seconds(v, s) && s > 0 && s <= kMaxExportSeconds) return true;
         error = refused("--seconds", "a duration in seconds, more than 0 and at most 86400 (24 hours)", v);
         return false;
     }},
    {"--tempo", true,
     [](const std::string& v, CommandLine& out, std::string& error) {
         long long n = 0;
         if (parse_count(v, n) != Count::ok || !tempo_level_valid(n)) {
             error = refused("--tempo",
                             "a tempo level from " + std::to_string(kMinTempoLevel) + " to " +
                                 std::to_string(kMaxTempoLevel),
                             v);
             return false;
         }
         out.exp.tempo = static_cast<int>(n);
         return true;
     }},
    {"--data", true,
     [](const std::string& v, CommandLine& out, std::string& error) {
         return named(v, out.data, "--data needs a directory", error);
     }},
    {"--seamless", false,
     [](const std::string&, CommandLine& out, std::string&) {
         out.exp.seamless = true;
         return true;
     }},
};

// What the options of an export may not be together: "" when they are none of it.
std::string export_conflict(const ExportOptions& e, const std::vector<std::string>& sources) {
    // Sources are held in the order they were typed, so "--slot 2 --preset NAME" is answered with
    // "--slot and --preset cannot be combined". With three or more, the first two are named.
    if (sources.size() > 1)
        return sources[0] + " and " + sources[1] + " cannot be combined: the rhythm comes from one source";
    // A value of 0 or more stands for an option that was given, so the defaults of both must stay
    // negative.
    if (e.loops >= 0 && e.seconds >= 0) return "--loops and --seconds cannot be combined";
    if (e.seamless && e.seconds >= 0) return "--seamless makes whole loops: give --loops, not --seconds";
    return "";
}

bool parse_export(const std::vector<std::string>& args, CommandLine& out, std::string& error) {
    out.export_wav = true;
    // Help is looked for before anything is checked, so it wins over every mistake elsewhere on
    // the line, and even where it stands as an option's value. Starting at begin() + 1 needs at
    // least one argument, which parse_command_line() ensures by testing args[0] first.
    if (std::find_if(args.begin() + 1, args.end(), [](const std::string& a) { return a == "--help" || a == "-h"; }) !=
        args.end()) {
        out.help = true;
        return true;
    }
    // OUT has to come straight after "export": "export --loops 4 OUT" ends here. A file whose name
    // begins with a dash can be given as "./-name".
    if (args.size() < 2 || args[1].empty() || args[1][0] == '-') {
        error = "export needs the file to write: stepbeat export OUT" + std::string(kExportFormats[0].ext) + " (or " +
                export_extensions(", ", 1) + ")";
        return false;
    }
    out.exp.out = args[1];
    std::vector<std::string> seen, sources;
    for (size_t i = 2; i < args.size(); ++i) {
        const std::string& a = args[i];
        const Option* o = option_named(a, std::begin(kExportOpts), std::end(kExportOpts));
        if (!o) {
            error = "unknown argument " + quoted(a);
            return false;
        }
        if (std::find(seen.begin(), seen.end(), a) != seen.end()) {
            error = a + " is given twice";
            return false;
        }
        seen.push_back(a);
        if (o->value && i + 1 >= args.size()) {
            error = a + " needs a value";
            return false;
        }
        // The value is taken as it stands, even when it looks like an option: in "--preset
        // --loops", "--loops" is the preset's name. Stepping i past it keeps the loop from reading
        // it as an option.
        const std::string v = o->value ? args[++i] : "";
        // The place in the table decides what a source is: the entries before index
        // kExportSources, from --preset to --code. A new source must go among them and the
        // constant must grow with it, or two sources could be combined unnoticed.
        if (o < kExportOpts + kExportSources) sources.push_back(a);
        if (!o->take(v, out, error)) return false;
    }
    error = export_conflict(out.exp, sources);
    return error.empty();
}

// The window's and --headless's options.
const Option kRunOpts[] = {
    {"--headless", false,
     [](const std::string&, CommandLine& out, std::string&) { return out.headless = true; }},
    {"--help", false, [](const std::string&, CommandLine& out, std::string&) { return out.help = true; }},
    {"-h", false, [](const std::string&, CommandLine& out, std::string&) { return out.help = true; }},
    {"--version", false, [](const std::string&, CommandLine& out, std::string&) { return out.version = true; }},
    {"--stats", false,
     [](const std::string&, CommandLine& out, std::string&) { return out.window.stats = true; }},
    {"--frames", true,
     [](const std::string& v, CommandLine& out, std::string& error) {
         if (parse_count(v, out.run.frames) == Count::ok) return true;
         error = refused("--frames", "a whole number of frames, 0 or more", v);
         return false;
     }},
    {"--seconds", true,
     [](const std::string& v, CommandLine& out, std::string& error) {
         if (parse_seconds(v, out.window.seconds)) return true;
         error = refused("--seconds", "a duration in seconds, 0 or more", v);
         return false;
     }},
    {"--size", true,
     [](const std::string& v, CommandLine& out, std::string& error) {
         long long w = 0, h = 0;
         // Split at the first "x": "2560x1440" gives 2560 and 1440, while "1x2x3" leaves "2x3" for
         // the height, which is bad. Without an "x" both halves count as bad.
         const size_t x = v.find('x');
         const Count cw = x == std::string::npos ? Count::bad : parse_count(v.substr(0, x), w);
         const Count ch = x == std::string::npos ? Count::bad : parse_count(v.substr(x + 1), h);
         if (cw == Count::bad || ch == Count::bad) {
             error = refused("--size", "the window's WIDTHxHEIGHT in pixels, such as 2560x1440", v);
             return false;
         }
         // Both halves are digits by now, so a number too large for long long is told as out of
         // range, not as badly written. size_allowed() is asked only when both were read in full.
         if (cw != Count::ok || ch != Count::ok || !size_allowed(w, h)) {
             error = "--size " + quoted(v) + " is out of range: " + kSizeRange;
             return false;
         }
         out.window.width = static_cast<int>(w);
         out.window.height = static_cast<int>(h);
         return true;
     }},
    {"--script", true,
     [](const std::string& v, CommandLine& out, std::string& error) {
         return named(v, out.run.script, "--script needs the script to run", error);
     }},
    {"--trace", true,
     [](const std::string& v, CommandLine& out, std::string& error) {
         return named(v, out.run.trace, "--trace needs the file to write the trace to", error);
     }},
    {"--data", true,
     [](const std::string& v, CommandLine& out, std::string& error) {
         return named(v, out.data, "--data needs a directory", error);
     }},
    {"--open", true,
     [](const std::string& v, CommandLine& out, std::string& error) {
         out.run.open = v;
         return beat_code_ok(v, "--open", error);
     }},
    {"--screenshot", true,
     [](const std::string& v, CommandLine& out, std::string& error) {
         // Split at the first colon, so the file's name may hold more of them: "120:a:b.png" is
         // frame 120 and the file "a:b.png".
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
         // Added to the list, not stored over the last one, which is why this option alone may be
         // repeated.
         out.run.screenshots.emplace_back(frame, path);
         return true;
     }},
};

// What the options of a run may not be together: "" when they are none of it.
std::string run_conflict(const CommandLine& out) {
    if (!out.headless && !out.run.screenshots.empty()) return "--screenshot goes with --headless";
    // A width above 0 means --size was given. Headless, the size matters only to the pictures, so
    // without a screenshot it is refused.
    if (out.headless && out.window.width > 0 && out.run.screenshots.empty())
        return "--size goes with the window, or with --screenshot";
    if (out.headless && (out.window.seconds >= 0 || out.window.stats)) return "--seconds and --stats go with the window";
    if (out.window.seconds >= 0 && out.run.frames >= 0) return "--frames and --seconds cannot be combined";
    return "";
}

bool parse_run(const std::vector<std::string>& args, CommandLine& out, std::string& error) {
    std::vector<std::string> seen;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Only --screenshot may come more than once; a second --frames would silently win
        // over the first.
        const bool option = a.size() > 2 && a.compare(0, 2, "--") == 0;
        // Option values never get here, as the step past them below skips them. "-h" is too short
        // to count as an option in this test, so it may be repeated.
        if (option && a != "--screenshot") {
            if (std::find(seen.begin(), seen.end(), a) != seen.end()) {
                error = a + " is given twice";
                return false;
            }
            seen.push_back(a);
        }
        const Option* o = option_named(a, std::begin(kRunOpts), std::end(kRunOpts));
        if (!o) {
            error = "unknown argument " + quoted(a);
            return false;
        }
        if (o->value && i + 1 >= args.size()) {
            error = a + " needs a value";
            return false;
        }
        if (!o->take(o->value ? args[++i] : std::string(), out, error)) return false;
    }
    // Judged once every argument is read, so "--screenshot" may come before "--headless".
    error = run_conflict(out);
    if (!error.empty()) return false;
    // The window has its own copy of the options it shares with a headless run, which the table
    // stores in out.run and out.data. An option added for both needs a line here, or the window
    // would not see it. The size, seconds and stats are stored in out.window directly.
    out.window.frames = out.run.frames;
    out.window.script = out.run.script;
    out.window.trace = out.run.trace;
    out.window.open = out.run.open;
    out.window.data = out.data;
    return true;
}

}  // namespace

bool parse_command_line(const std::vector<std::string>& args, CommandLine& out, std::string& error) {
    // "export" counts only as the first word; later on it is an unknown argument. No arguments at
    // all is a valid run with the defaults.
    const bool parsed = !args.empty() && args[0] == "export" ? parse_export(args, out, error)
                                                             : parse_run(args, out, error);
    if (!parsed) return false;
    // No file is going to be written, so the names are not checked. For a run this comes after
    // parsing: "--help" beside an unknown argument is still an error.
    if (out.help || out.version) return true;
    // Without --data the data directory is the per-user one, which the caller finds
    // and checks the outputs against (check_files).
    error = check_files(out, out.data);
    return error.empty();
}

bool size_allowed(long long w, long long h) {
    // The sides are bounded before they are multiplied, so two huge numbers cannot overflow the
    // product. The limit on pixels is needed as well: 8192x8192 keeps to the sides, but its
    // 67108864 pixels are over the 33177600 allowed.
    return w >= kMinSizeW && h >= kMinSizeH && w <= kMaxSizeSide && h <= kMaxSizeSide && w * h <= kMaxSizePixels;
}

// Written out by hand, so it has to be changed together with the limits that size_allowed() tests.
const char* const kSizeRange =
    "64x36 up to 8192 pixels on a side and 33177600 pixels in all (7680x4320, or 8192x4050)";

// Gives the first clash found, or "" when there is none. An empty data_dir leaves out the test
// against the data directory, and the rest still runs.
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
        // An empty path is an option that was not given, such as a run without --trace.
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
        // Looking only at earlier outputs tests each pair once and never a file against itself.
        // With "--trace a.png" and a screenshot to a.png, the screenshot is the one reported, as
        // also being the trace.
        for (size_t j = 0; j < i; ++j)
            if (same_file(o.path, outputs[j].path))
                return o.what + std::string(" ") + quoted(o.path, kShownPath) + " is also " + outputs[j].what +
                       ": give each output its own file";
    }
    return "";
}

}  // namespace sb
