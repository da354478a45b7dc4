// Fuzzes the loading of a user's own sound file through libsndfile: arbitrary bytes as
// snd1.wav in the user's sound folder. Loading never crashes, never hands the mixer a
// sample that is not a finite number, and never holds more than the 30 s limit.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/sndfile/sndfile_decoder.hpp"
#include "sounds/sound_bank.hpp"

#ifndef STEPBEAT_SOUNDS_DIR
#error "STEPBEAT_SOUNDS_DIR must name the built-in sounds"
#endif

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string dir = [] {
        char tmpl[] = "/tmp/stepbeat-fuzz-sound-XXXXXX";
        const char* made = mkdtemp(tmpl);
        if (!made) std::abort();
        return std::string(made);
    }();
    for (const char* name : {"snd1.wav", "snd2.flac", "snd3.ogg"}) {
        std::ofstream f(dir + "/" + name, std::ios::binary | std::ios::trunc);
        f.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    sb::SndfileDecoder decoder;
    sb::SoundBank bank;
    std::ostringstream log;
    if (!sb::load_sound_bank(decoder, STEPBEAT_SOUNDS_DIR, dir, 48000, bank, log)) std::abort();
    for (int asset : {0, 1, 2}) {
        const auto& s = bank.sounds[static_cast<size_t>(asset)].samples;
        if (s.size() > 31u * 48000) std::abort();
        for (float v : s)
            if (!std::isfinite(v)) std::abort();
    }
    return 0;
}
