#include "app/help.hpp"

#ifndef STEPBEAT_VERSION
#define STEPBEAT_VERSION "unknown"
#endif

namespace sb {

const char* const kVersion = STEPBEAT_VERSION;

std::string help_text(const std::string& data_dir) {
    const std::string data = data_dir.empty() ? "(none could be made)" : data_dir;
    return std::string("stepbeat ") + kVersion + R"( - a rhythm box: three tracks of ten steps, fifty percussion sounds.

usage:
  stepbeat [OPTIONS]                  the app in its window
  stepbeat --headless [OPTIONS]       the app with no window and no sound, in virtual time
  stepbeat export OUT [EXPORT OPTIONS]
                                      a rhythm rendered to a sound or MIDI file
  stepbeat --help | --version

options (window and --headless):
  --script FILE         input as a hand gives it, one event a line (below)
  --data DIR            the data directory: save slots and your own sounds
  --frames N            stop after N frames (headless: else one frame after the script's end, or 100)
  --trace FILE          one JSON object a frame: what the app did in it
  --size WxH            the window's size in pixels; with --headless, the screenshots' size
  --seconds S           window: stop after S seconds of play
  --stats               window: when the first frame showed, and the loop's and the mixer's figures
  --screenshot F:PNG    headless: a picture of frame F (may be given more than once)

export options:
  --preset NAME         a built-in rhythm: choby, Rock, House, Balady or Zafa
  --slot N              save slot N (1 to 10) of the data directory
  --file PATH           any save-slot file
  --script FILE         a script run first, as for --headless
  --loops N | --seconds S
                        how long: N loops (default 4) or S seconds
  --tempo LEVEL         tempo level 1 to 10 (level L is 5 x (L + 1) frames per second)
  --seamless            exactly N loops, the decays that ring past the end mixed onto the start
  --data DIR            as above
  OUT ends in .wav, .flac, .ogg, .opus, .mp3 or .mid

script lines (FRAME counts from 0, the app's first frame; the sequencer shows from frame 50):
  FRAME press X Y       the pointer goes down at screen coordinates (1280 x 720)
  FRAME move X Y        the pointer moves
  FRAME release         the pointer goes up
  FRAME tap KIND        press at the element's shown middle in FRAME, release in FRAME + 1
  FRAME hold KIND K     press in FRAME, release in FRAME + K
  FRAME prompt TEXT     the open name prompt is answered OK with TEXT
  FRAME prompt-cancel   the open name prompt is cancelled
  lines starting with # and blank lines are skipped

element kinds a script can tap or hold, by screen:
  sequencer:  obj1 ... obj10 (track 1), obj21 ... obj30 (track 2), obj41 ... obj50 (track 3),
              stop_play_o (play / pause), hold_to_reset, end_plus (shorter), end_minus (longer),
              go_left_o, go_right_o (nudge), spd_minus, spd_plus (tempo),
              choby_o, rock_o, house_o, balady_o, zafa (built-in rhythms),
              go_to_snd_room (to the sounds), goto_training_o (to the saved rhythms)
  sounds:     choice_1_o ... choice_3_o (tracks), snd1_o ... snd50_o, go_to_main_room (back)
  saves:      save1_o ... save10_o (hold to save, tap to load), promo_1_o, promo_2_o,
              go_to_main_o (back), share_o (a link to the rhythm)
              (and on both screens undo_o, UNDO, for five seconds after a reset, a preset, a load or an opened link)

files:
  data directory        )" + data + R"(
  save slots            save1.ini ... save10.ini in the data directory
  your own sounds       sounds/ in the data directory: sndN.wav, .flac or .ogg replaces sound N
                        (1 to 50, the order of the sound screen's table), bells.* the prompt's chime
)";
}

}  // namespace sb
