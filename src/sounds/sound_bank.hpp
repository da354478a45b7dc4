// sound_bank.hpp: the sounds the app plays, loaded once at start-up through a SoundDecoder
// (platform/sound_file.hpp), so this layer never sees a file format.
#pragma once

#include <array>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "platform/audio.hpp"
#include "platform/sound_file.hpp"

namespace sb {

struct SoundData {
    std::vector<float> samples;  // mono, at the bank's rate
};

struct SoundBank {
    int rate = 0;
    std::array<SoundData, kAssetCount> sounds;  // index 0..49 = snd1..snd50, 50 = bells
};

// Loads snd1..snd50 and bells (asset_name(), sound_table.hpp) from builtin_dir (the
// generator's WAV files). A readable sndN.wav/.flac/.ogg (or bells.*) in user_dir replaces
// the built-in sound, tried in that order; an unreadable one is reported on `log` and
// skipped. user_dir may be empty or missing. A user sound longer than 30 s is cut there,
// with a line on `log` (at any rate and with any number of channels: the line says the
// length really kept). A sound whose rate lies outside 8 to 384 kHz is unreadable, said
// in one line before anything of it is read or converted. Every sound ends up mono float at target_rate: channels averaged,
// then converted once by resample.hpp's polyphase filter; a sound already at target_rate
// (the built-ins are written at the mixer's rate) is taken as it is. A built-in file is
// only read when no override replaced it. A built-in file that was needed and is missing
// or unreadable is named on `log`, and that sound alone stays silent. Samples that are not
// finite numbers play as silence, with a line. Returns false only when target_rate is not
// positive.
bool load_sound_bank(SoundDecoder& decoder, const std::string& builtin_dir, const std::string& user_dir,
                     int target_rate, SoundBank& out, std::ostream& log);

class Resampler;

// The same, one sound at a time, for a host that needs only a few: an export plays at
// most its rhythm's three track sounds.
class SoundLoader {
public:
    SoundLoader(SoundDecoder& decoder, std::string builtin_dir, std::string user_dir, int target_rate,
                std::ostream& log);
    ~SoundLoader();
    SoundLoader(const SoundLoader&) = delete;
    SoundLoader& operator=(const SoundLoader&) = delete;
    // Asset `asset` mono at target_rate, or nothing when it cannot be read (said on log).
    std::vector<float> load(int asset);

private:
    SoundDecoder& decoder_;
    std::string builtin_, user_;
    int rate_;
    std::ostream& log_;
    std::unique_ptr<Resampler> resampler_;
};

}  // namespace sb
