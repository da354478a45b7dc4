// export.hpp: renders the app's sound to a WAV file offline, frame by frame in virtual
// time, with the mixer the audio device uses: every play starts at the sample of its
// frame's ideal start, exactly as in live play (without the device's latency).
// Rendering starts at main_r's first frame; a script can build the rhythm first.
#pragma once

#include <ostream>
#include <string>

#include "platform/audio.hpp"
#include "platform/sound_file.hpp"

namespace sb {

struct ExportOptions {
    std::string out;        // the WAV file to write
    std::string script;     // optional: input, as for --headless
    double seconds = -1;    // length of the rendered rhythm, or
    long long loops = -1;   // this many loops of the loop length in force at the start
    int tempo = 0;          // 1..10: the tempo level to play at; 0 keeps the app's own
    int rate = audio_settings::kSampleRate;
};

// builtin_sounds: the built-in sound folder (the user's replacements are in
// <data_dir>/sounds); the decoder reads both, the writer writes opt.out.
int run_export(const ExportOptions& opt, const std::string& data_dir, const std::string& builtin_sounds,
               SoundDecoder& decoder, AudioFileWriter& writer, std::ostream& err);

}  // namespace sb
