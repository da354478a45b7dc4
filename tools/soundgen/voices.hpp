// voices.hpp: the bank's fifty percussion voices plus the bell chime, each named by the
// label of the asset it renders.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "dsp.hpp"
#include "sounds/sound_table.hpp"

namespace sg {

// Voices are the app's assets: 0..49 are snd1..snd50 (the sound table's rows), 50 the chime.
inline constexpr int kVoiceCount = sb::kAssetCount;
inline constexpr int kBellsIndex = sb::kBells;

struct Voice {
    std::string_view label;  // the sound it renders: its row's label in kSoundTable, or "bells"
    void (*render)(Buf&, Rng&);
    double seconds;   // total length including the fade-out
    double fade_out;  // seconds
};

// The voice of asset `index` (0..kVoiceCount - 1), found by its label.
const Voice& voice(int index);

// The app's label of the sound (kSoundTable), "bells" for the chime.
std::string_view label(int index);

// The asset's file: sb::asset_name() plus ".wav".
std::string file_name(int index);

// The finished voice: raw render, then mastering (level, fades, DC), samples in [-1, 1].
Buf render_voice(int index);

}  // namespace sg
