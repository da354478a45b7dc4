// sound_bank.hpp: the sounds the app plays, loaded once at start-up.
#pragma once

#include <array>
#include <ostream>
#include <string>
#include <vector>

namespace sb {

struct SoundData {
    std::vector<float> samples;  // mono, at the bank's rate
};

struct SoundBank {
    int rate = 0;
    std::array<SoundData, 51> sounds;  // index 0..49 = snd1..snd50, 50 = bells
};

// Loads snd1..snd50 and bells from builtin_dir (the generator's WAV files). A readable
// sndN.wav/.flac/.ogg (or bells.*) in user_dir replaces the built-in sound, tried in that
// order; an unreadable one is reported on `log` and skipped. user_dir may be empty or
// missing. Every sound ends up mono float at target_rate (channels averaged, band-limited
// resampling, see resample.hpp). A built-in file is only read when no override replaced
// it. Returns false if a built-in file that was needed is missing or unreadable (each is
// named on `log`), or if target_rate is not positive.
bool load_sound_bank(const std::string& builtin_dir, const std::string& user_dir, int target_rate,
                     SoundBank& out, std::ostream& log);

}  // namespace sb
