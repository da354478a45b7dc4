/*
 * Builds the texts of the two help pages and the version as strings, for the caller to print. Most
 * of the wording is fixed, but the element kinds, the screens and the export extensions are taken
 * from the app's own tables, so those parts follow the code. For the kinds, a world is laid out
 * with stub services, its elements are grouped by screen and by remark, numbered names are
 * shortened to ranges, and the result is wrapped into an indented column.
 */
#include "app/help.hpp"

#include <algorithm>
#include <cctype>
#include <optional>
#include <sstream>
#include <vector>

#include "app/app.hpp"
#include "app/cli.hpp"
#include "model/screens.hpp"
#include "platform/export_formats.hpp"
#include "platform/headless/headless_services.hpp"
#include "shell/layout.hpp"

#ifndef STEPBEAT_VERSION
// Stands in when the build does not define the macro, so the file still compiles.
#define STEPBEAT_VERSION "unknown"
#endif

namespace sb {

const char* const kVersion = STEPBEAT_VERSION;

// The help is in the form help2man reads: a "Usage:" line and its "or:" lines, a
// paragraph that says what the program is, then headed sections whose option lines
// start with two spaces and a dash.
namespace {

// Both help texts include this one string, so they list the same options. The last line takes its
// extensions from the format table, so a format added there appears here too.
const std::string kExportOptions = R"(Export options:
  --preset NAME         a built-in rhythm: choby, Rock, House, Balady or Zafa
  --slot N              save slot N (1 to 10) of the data directory
  --file PATH           any save-slot file
  --script FILE         a script run first, as for --headless
  --code CODE           a shared beat: its code, or the link that holds it
  --loops N             how long: N loops (4 without it and without --seconds)
  --seconds S           how long: S seconds, more than 0 and at most 86400
  --tempo LEVEL         tempo level 1 to 10 (level L is 5 x (L + 1) frames per second)
  --seamless            exactly N loops, the decays that ring past the end mixed onto the start
  --data DIR            the data directory, as for the window
)" + std::string("  OUT ends in ") + export_extensions(" or ") + ".\n";

// A kind that is a name with a number in it (obj12, snd3_o, choice_1_o): the number and
// what stands either side of it.
struct Numbered {
    // The prefix is never empty, since numbered() refuses a name that starts with its number; the
    // suffix may be.
    std::string prefix, suffix;
    int n;
};
// Scans from the back, so the last group of digits counts: choice_1_o gives the prefix choice_,
// the number 1 and the suffix _o. The casts matter because isdigit is undefined for a negative
// char.
std::optional<Numbered> numbered(const std::string& kind) {
    size_t end = kind.size();
    while (end > 0 && !std::isdigit(static_cast<unsigned char>(kind[end - 1]))) --end;
    size_t begin = end;
    while (begin > 0 && std::isdigit(static_cast<unsigned char>(kind[begin - 1]))) --begin;
    // Refuses a name with no digits, one that begins with them, and a number over four digits
    // long, which keeps stoi from overflowing an int.
    if (begin == end || begin == 0 || end - begin > 4) return std::nullopt;
    return Numbered{kind.substr(0, begin), kind.substr(end), std::stoi(kind.substr(begin, end - begin))};
}

// One remark's kinds, in layout order; a name's numbered kinds gathered where the first
// stands, in number order, three or more in a row as "first ... last". Spaces that must
// not break a line are \x01.
std::vector<std::string> clause_items(const std::vector<std::string>& kinds) {
    std::vector<std::string> items;
    // Marks the numbered kinds already gathered into an earlier group, so that the outer loop
    // passes over them.
    std::vector<bool> done(kinds.size());
    for (size_t i = 0; i < kinds.size(); ++i) {
        if (done[i]) continue;
        const auto first = numbered(kinds[i]);
        if (!first) {
            items.push_back(kinds[i]);
            continue;
        }
        std::vector<std::pair<int, std::string>> run;
        // Starts at i itself, so the group holds at least the first kind. Both prefix and suffix
        // must match: obj1 and obj1_o would fall into separate groups.
        for (size_t j = i; j < kinds.size(); ++j)
            if (const auto other = numbered(kinds[j]);
                !done[j] && other && other->prefix == first->prefix && other->suffix == first->suffix) {
                run.emplace_back(other->n, kinds[j]);
                done[j] = true;
            }
        // Sorts by the number and not by the text, so obj2 comes before obj10.
        std::sort(run.begin(), run.end());
        // Cuts the sorted group into stretches of consecutive numbers. The numbers 1, 2, 3, 5 of
        // obj give two items, "obj1 ... obj3" and "obj5". A repeated number also ends a stretch.
        for (size_t a = 0; a < run.size();) {
            size_t b = a;
            while (b + 1 < run.size() && run[b + 1].first == run[b].first + 1) ++b;
            if (b - a >= 2) {
                // The \x01 marks hold the range together as one word while wrapped() splits at
                // whitespace; wrapped() then turns them into spaces.
                items.push_back(run[a].second + "\x01...\x01" + run[b].second);
            } else {
                for (size_t k = a; k <= b; ++k) items.push_back(run[k].second);
            }
            a = b + 1;
        }
    }
    return items;
}

// Takes a mask, since an element may show on more than one screen; two set bits give both names
// joined by "and", in the order of main_screens().
std::string screens_name(unsigned bits) {
    std::string out;
    for (const screens::Screen* s : main_screens())
        if (bits & s->bit) out += (out.empty() ? "" : " and ") + std::string(s->name);
    return out;
}

// "  sequencer:  " and the words after it, wrapped under the first word.
std::string wrapped(const std::string& label, const std::string& words) {
    constexpr size_t kIndent = 14, kWidth = 100;
    std::string out = "  " + label + ":";
    // Pads the label to column 14. "sequencer" fills 12 columns and gets two spaces; a label of 11
    // characters or more gets a single space, and its first line then starts further right than
    // the lines below it.
    out += std::string(out.size() < kIndent ? kIndent - out.size() : 1, ' ');
    size_t column = out.size();
    bool first = true;
    std::istringstream in(words);
    for (std::string w; in >> w;) {
        // This has to come after the split, or a range could be broken across lines.
        std::replace(w.begin(), w.end(), '\x01', ' ');
        // The 1 is the space before the word. At column 90 a word of 9 characters ends exactly at
        // 100 and stays, while one of 10 moves down. The first word is never moved, so no label is
        // left alone on its line.
        if (!first && column + 1 + w.size() > kWidth) {
            out += "\n" + std::string(kIndent, ' ');
            column = kIndent;
        } else if (!first) {
            out += ' ';
            ++column;
        }
        out += w;
        column += w.size();
        first = false;
    }
    return out + "\n";
}

// The element kinds a script can tap or hold, by screen, as main_r lays them out.
std::string kinds_section() {
    // The world is only laid out: no handler runs, so nothing is read, played or shown.
    struct NoFiles final : Storage {
        // Finds no file and opens none, so the list cannot depend on what the user has saved.
        bool exists(const std::string&) override { return false; }
        std::unique_ptr<IniFile> open(const std::string&) override { return nullptr; }
        std::unique_ptr<IniFile> create(const std::string&) override { return nullptr; }
    } files;
    RecordingAudio audio;
    HeadlessServices hs(audio, files);
    GlobalState g;
    World world(app_images());
    const Settings settings = default_settings();
    Context c{g, world, hs.services, settings, nullptr};
    const std::vector<ListedKind> kinds = listed_kinds(c);

    // The distinct screen masks, in the order the layout first meets them. Elements shown on two
    // screens have a mask of their own, and so a paragraph of their own.
    std::vector<unsigned> order;
    for (const ListedKind& k : kinds)
        if (std::find(order.begin(), order.end(), k.screens) == order.end()) order.push_back(k.screens);
    std::string out = "Element kinds a script can tap or hold, by screen:\n";
    for (unsigned screen : order) {
        std::string words;
        std::vector<std::string> clause;
        // Points into kinds, which is not changed after it is filled, so the pointer stays good
        // through the loop.
        const std::string* remark = nullptr;
        // Ends a clause: its kinds are shortened and joined to the words, with the remark after
        // the last item standing for the whole clause. Kinds a and b with remark x, then c with
        // none, read "a, b (x), c". The early return also covers the state before the first kind,
        // when remark is still null.
        const auto close = [&] {
            if (clause.empty()) return;
            std::vector<std::string> items = clause_items(clause);
            if (!remark->empty()) items.back() += " (" + *remark + ")";
            for (const std::string& item : items) words += (words.empty() ? "" : ", ") + item;
            clause.clear();
        };
        for (const ListedKind& k : kinds) {
            if (k.screens != screen) continue;
            // Must run before remark is updated, since close() prints the remark of the clause
            // that is ending.
            if (remark && *remark != k.remark) close();
            remark = &k.remark;
            clause.push_back(k.kind);
        }
        // The loop closes a clause only when the remark changes, so the last one is still open
        // here.
        close();
        out += wrapped(screens_name(screen), words);
    }
    return out;
}

// main_r's screens, each one screen wide, by the x of their left edges in the world: a
// trace's camera_x while one shows, and where its elements' boxes begin.
std::string screens_section() {
    std::string out = "Screens, by the world x of their left edges (a trace's camera_x while one shows):\n";
    for (const screens::Screen* s : main_screens())
        out += wrapped(s->name, std::to_string(static_cast<long long>(s->origin)));
    return out;
}

// An empty path means that no data directory could be worked out, and the text names the variables
// that would supply one.
std::string data_line(const std::string& data_dir) {
    return data_dir.empty() ? "(none: HOME is not set, nor an absolute XDG_DATA_HOME)" : data_dir;
}

}  // namespace

// Joins fixed text with the parts made at run time. The first literal is wrapped in std::string
// because + cannot join two literals. Raw strings keep their line breaks and leading spaces, so
// the indentation here is exactly what is printed.
std::string help_text(const std::string& data_dir) {
    return std::string(R"(Usage: stepbeat [OPTION]...
  or:  stepbeat --headless [OPTION]... [--screenshot FRAME:FILE.png]...
  or:  stepbeat export OUT [EXPORT OPTION]...
  or:  stepbeat --help | --version
A rhythm box: three tracks of ten steps, fifty percussion sounds, and a playhead
that plays every step that is on. Without --headless the app opens its window;
--headless runs it with no window and no sound, in virtual time, as fast as it
can; export renders a rhythm to a sound or MIDI file (stepbeat export --help).
The outputs (a trace, screenshots, an export) lie outside the data directory, and
no two of them, nor an output and an input, are one file.

Options:
  --open CODE           open a shared beat (its code, or the link that holds it) when
                        the sequencer first shows, as a slot's tap loads a slot
  --script FILE         input as a hand gives it, one event a line (see Script lines)
  --data DIR            the data directory: save slots and your own sounds
  --frames N            stop after N frames (headless: else one frame after the
                        script's end, or 100)
  --trace FILE          one JSON object a frame: what the app did in it
  --size WxH            the window's size in pixels; with --headless, the
                        screenshots' size: )") +
           kSizeRange + R"(
  --seconds S           window: stop after S seconds of play
  --stats               window: when the first frame showed, and the loop's and
                        the mixer's figures
  --screenshot F:PNG    headless: a PNG picture of frame F (may be given more than once)
  -h, --help            print this help and exit
  --version             print the version and the licence and exit

)" + kExportOptions +
           R"(
Script lines, FRAME counted from 0 (the app's first frame; the sequencer shows from 50):
  FRAME press X Y       the pointer goes down at screen coordinates (1280 x 720)
  FRAME move X Y        the pointer moves
  FRAME release         the pointer goes up
  FRAME tap KIND        press at the element's shown middle in FRAME, release in FRAME + 1
  FRAME hold KIND K     press in FRAME, release in FRAME + K
  FRAME prompt TEXT     the open name prompt is answered OK with TEXT
  FRAME prompt-cancel   the open name prompt is cancelled
  Lines starting with # and blank lines are skipped.

)" + kinds_section() + screens_section() + R"(
Files:
  data directory        )" +
           data_line(data_dir) + R"(
  save slots            save1.ini ... save10.ini in the data directory
  your own sounds       sounds/ in the data directory: sndN.wav, .flac or .ogg replaces sound N
  exports               the saves screen's export: the music folder (XDG_MUSIC_DIR), else
                        exports/ in the data directory; with --headless, always exports/
                        (1 to 50, the order of the sound screen's table), bells.* the prompt's chime
  The data directory is $XDG_DATA_HOME/stepbeat/stepbeat when XDG_DATA_HOME is an
  absolute path, else $HOME/.local/share/stepbeat/stepbeat, unless --data names one.

Exit status:
  0 done; 1 a script event that fails when its frame comes, or a write that fails;
  2 a command line, script or file that cannot be used.
)";
}

// Shares the option list and the data directory line with the full help; only the introduction and
// the exit statuses are its own.
std::string export_help_text(const std::string& data_dir) {
    return std::string(R"(Usage: stepbeat export OUT [EXPORT OPTION]...
Renders a rhythm to a sound or MIDI file, as the app plays it, as fast as the machine
can. The rhythm comes from one source (--preset, --slot, --file or --script; without
one, the rhythm the app starts with); the file begins at a loop's start.

)") + kExportOptions +
           R"(
Data directory: )" + data_line(data_dir) +
           R"(
Exit status: 0 written; 1 a write that failed (the file at OUT is left as it was);
2 bad input (nothing written).
)";
}

// The first line is the program's name and then its version, the usual GNU form that help2man
// reads the version from.
std::string version_text() {
    return std::string("stepbeat ") + kVersion + R"(
Copyright (C) 2026 the stepbeat developers
License: MIT <https://opensource.org/licenses/MIT>
This is free software: you are free to change and redistribute it.
There is NO WARRANTY, to the extent permitted by law.
)";
}

}  // namespace sb
