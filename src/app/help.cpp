#include "app/help.hpp"

#include "app/cli.hpp"

#ifndef STEPBEAT_VERSION
#define STEPBEAT_VERSION "unknown"
#endif

namespace sb {

const char* const kVersion = STEPBEAT_VERSION;

// The help is in the form help2man reads: a "Usage:" line and its "or:" lines, a
// paragraph that says what the program is, then headed sections whose option lines
// start with two spaces and a dash.
namespace {

const char* const kExportOptions = R"(Export options:
  --preset NAME         a built-in rhythm: choby, Rock, House, Balady or Zafa
  --slot N              save slot N (1 to 10) of the data directory
  --file PATH           any save-slot file
  --script FILE         a script run first, as for --headless
  --loops N             how long: N loops (4 without it and without --seconds)
  --seconds S           how long: S seconds, more than 0 and at most 86400
  --tempo LEVEL         tempo level 1 to 10 (level L is 5 x (L + 1) frames per second)
  --seamless            exactly N loops, the decays that ring past the end mixed onto the start
  --data DIR            the data directory, as for the window
  OUT ends in .wav, .flac, .ogg, .opus, .mp3 or .mid.
)";

std::string data_line(const std::string& data_dir) {
    return data_dir.empty() ? "(none: HOME is not set, nor an absolute XDG_DATA_HOME)" : data_dir;
}

}  // namespace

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

Element kinds a script can tap or hold, by screen:
  sequencer:  obj1 ... obj10 (track 1), obj21 ... obj30 (track 2), obj41 ... obj50 (track 3),
              stop_play_o (play / pause), hold_to_reset, end_plus (shorter), end_minus (longer),
              go_left_o, go_right_o (nudge), spd_minus, spd_plus (tempo),
              choby_o, rock_o, house_o, balady_o, zafa (built-in rhythms),
              go_to_snd_room (to the sounds), goto_training_o (to the saved rhythms)
  sounds:     choice_1_o ... choice_3_o (tracks), snd1_o ... snd50_o, go_to_main_room (back)
  saves:      save1_o ... save10_o (hold to save, tap to load), promo_1_o, promo_2_o,
              go_to_main_o (back), share_o (a link to the rhythm)
              (and on both screens undo_o, UNDO, for five seconds after a reset, a preset, a load or an opened link)

Files:
  data directory        )" +
           data_line(data_dir) + R"(
  save slots            save1.ini ... save10.ini in the data directory
  your own sounds       sounds/ in the data directory: sndN.wav, .flac or .ogg replaces sound N
                        (1 to 50, the order of the sound screen's table), bells.* the prompt's chime
  The data directory is $XDG_DATA_HOME/stepbeat/stepbeat when XDG_DATA_HOME is an
  absolute path, else $HOME/.local/share/stepbeat/stepbeat, unless --data names one.

Exit status:
  0 done; 1 a script event that fails when its frame comes, or a write that fails;
  2 a command line, script or file that cannot be used.
)";
}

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

std::string version_text() {
    return std::string("stepbeat ") + kVersion + R"(
Copyright (C) 2026 the stepbeat developers
License: MIT <https://opensource.org/licenses/MIT>
This is free software: you are free to change and redistribute it.
There is NO WARRANTY, to the extent permitted by law.
)";
}

}  // namespace sb
