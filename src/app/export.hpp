// export.hpp: renders a rhythm to a file offline, frame by frame in virtual time, with
// the app's own elements and the mixer the audio device uses.
//
// The rhythm comes from one source, loaded through the same element logic as the app: a
// preset (its button tapped), a save slot or any slot file (as a slot's tap loads it:
// resets, then the file read over the rhythm), a beat code (loaded as a slot's tap loads
// a slot: resets, then the code's rhythm), a script (run until one frame after its
// last event), or none (the rhythm the app starts with). --tempo then sets the level.
// The recording starts with the frame in which the playhead stands on step 1's place
// (x 64, the fifth frame of a loop), so that step 1 is the file's first sample and the
// MIDI file's tick 0; a cell nudged before it sounds at the end of each loop, where it
// falls when the loop comes round. Recording frame k starts at sample
// round(k x rate / fps), never accumulated, and every play of the frame lands on that
// sample. A length under one frame is refused.
//
// Audio (.wav 16-bit, the core's own writer; the rest of platform/export_formats.hpp's
// audio rows through the host's writer; 48 kHz stereo) is mixed and written in blocks,
// so memory stays flat however long the file. The soft limiter is the only level stage
// of .wav and .flac; a lossy file (a row with headroom) is first mixed once to measure
// its true peak and then, if it passes -1 dBTP, written lowered to it, so that what a
// decoder makes of it stays below full scale. Without --seamless the last sounds ring out after the loops.
// With it the file is exactly the loops, and its start holds the decays that ring past
// its end, mixed as they sound when the loop repeats: the recording is preceded by enough
// loops for every sound to die away, mixed and not kept. A .mid file holds one note a
// play on channel 10 (sound_table.hpp's General MIDI key), 96 ticks a quarter note, a
// frame 6 ticks.
//
// Nothing is written unless it all is (output_file.hpp): OUT is checked before anything
// is mixed, the file goes to a temporary name beside it and is renamed when complete; a
// file already at OUT stays whole when the export fails or is interrupted.
#pragma once

#include <ostream>
#include <string>
#include <string_view>

#include "platform/audio.hpp"
#include "platform/export_formats.hpp"
#include "platform/sound_file.hpp"

namespace sb {

enum class ExportSource { none, preset, slot, file, script, code };

struct ExportOptions {
    std::string out;
    ExportSource source = ExportSource::none;
    std::string preset;   // a preset's name as its button shows it, in any case
    int slot = 0;         // save slot 1..10 in the data directory
    std::string file;     // a slot file anywhere
    std::string script;
    std::string code;      // a beat code, or a link that holds one
    long long loops = -1;  // -1: kDefaultLoops, unless seconds is given
    double seconds = -1;
    int tempo = 0;         // 1..10: the tempo level to play at; 0 keeps the rhythm's own
    bool seamless = false;
    int rate = audio_settings::kSampleRate;
    // Never replace a file at OUT, even one that appears while the export runs: the
    // export then ends with kExportNameTaken and writes nothing. (The app's own exports.)
    bool keep_existing = false;
};

// run_export's status when keep_existing found OUT taken.
constexpr int kExportNameTaken = 3;

constexpr long long kDefaultExportLoops = 4;
// The longest export: a day of audio (4.1 billion samples, 17 GB of 16-bit WAV).
constexpr double kMaxExportSeconds = 24 * 3600.0;

// The row of platform/export_formats.hpp that OUT's extension names, in any case;
// nullptr for any other.
const ExportFormat* export_format_of(const std::string& path);

// The element kind of the preset button that shows `name` (in any case), or false with
// an error that lists the five names.
bool preset_button_kind(std::string_view name, std::string& kind, std::string& error);

// builtin_sounds: the built-in sound folder (the user's replacements are in
// <data_dir>/sounds); the decoder reads both, the writer writes the audio formats.
// Returns the exit status: 0 done (a summary line on out; a warning on err when nothing
// sounds), 2 bad input (one line on err, no file), 1 a failure while writing (the
// system's reason on err, no file, an older file at OUT untouched).
int run_export(const ExportOptions& opt, const std::string& data_dir, const std::string& builtin_sounds,
               SoundDecoder& decoder, AudioFileWriter& writer, std::ostream& out, std::ostream& err);

}  // namespace sb
