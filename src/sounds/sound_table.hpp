// sound_table.hpp: the fixed list of fifty percussion sounds. The index is a stored
// code (save files hold it): rows are never reordered or renumbered.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace sb {

struct SoundRow {
    std::string_view label;   // what the app shows and stores
    std::string_view asset;   // snd<index + 1>
    std::string_view button;  // snd<index + 1>_o, the sound screen's button
};

extern const std::array<SoundRow, 50> kSoundTable;

// The asset name of a playable asset id (0..49, or kBells), for traces and loaders.
std::string_view asset_name(int asset);

// A stored sound index selects a row only when it is a whole number 0..49; anything
// else (only a hand-edited save file can hold it) plays nothing.
bool sound_index_valid(double index);

}  // namespace sb
