// sound_table.hpp: the fixed list of fifty percussion sounds, and the one rule that names
// the sound assets (snd1..snd50, bells). Header-only and constexpr so that the build-time
// generator (tools/soundgen) names and labels its files from these same rows.
// The index is a stored code (save files hold it): rows are never reordered or renumbered.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "platform/audio.hpp"

namespace sb {

struct SoundRow {
    std::string_view label;  // what the app shows and stores
    // The General MIDI percussion key (35..81, channel 10) a MIDI export plays it on: the
    // drum kit's own names where they fit (kick 36, snare 38, clap 39, closed and open
    // hi-hat 42 and 46, crash 49, ride 51), hand drums as congas and bongos, jingles as
    // the tambourine, shakers as maracas and cabasa, knocks as wood blocks and claves.
    int gm_note;
};

inline constexpr std::array<SoundRow, kSoundCount> kSoundTable = {{
    SoundRow{"clap1", 39},  // 0: snd1
    SoundRow{"clap2", 39},  // 1: snd2
    SoundRow{"drum1", 64},  // 2: snd3
    SoundRow{"drum2", 63},  // 3: snd4
    SoundRow{"drum3", 62},  // 4: snd5
    SoundRow{"drum4", 62},  // 5: snd6
    SoundRow{"drum5", 60},  // 6: snd7
    SoundRow{"drum6", 64},  // 7: snd8
    SoundRow{"drum7", 63},  // 8: snd9
    SoundRow{"nock1", 76},  // 9: snd10
    SoundRow{"nock2", 77},  // 10: snd11
    SoundRow{"shik1", 70},  // 11: snd12
    SoundRow{"tab1", 60},  // 12: snd13
    SoundRow{"tab2", 63},  // 13: snd14
    SoundRow{"tab3", 61},  // 14: snd15
    SoundRow{"tab4", 62},  // 15: snd16
    SoundRow{"tab5", 64},  // 16: snd17
    SoundRow{"tab6", 64},  // 17: snd18
    SoundRow{"tab7", 61},  // 18: snd19
    SoundRow{"tab8", 60},  // 19: snd20
    SoundRow{"tab9", 64},  // 20: snd21
    SoundRow{"tamb1", 54},  // 21: snd22
    SoundRow{"tamb2", 54},  // 22: snd23
    SoundRow{"tamb3", 54},  // 23: snd24
    SoundRow{"tamb4", 54},  // 24: snd25
    SoundRow{"tamb5", 54},  // 25: snd26
    SoundRow{"tamb6", 54},  // 26: snd27
    SoundRow{"tamb7", 54},  // 27: snd28
    SoundRow{"tr1", 81},  // 28: snd29
    SoundRow{"tr2", 80},  // 29: snd30
    SoundRow{"clap4", 39},  // 30: snd31
    SoundRow{"clap5", 39},  // 31: snd32
    SoundRow{"crash1", 49},  // 32: snd33
    SoundRow{"dom", 41},  // 33: snd34
    SoundRow{"eff1", 79},  // 34: snd35
    SoundRow{"hihat", 42},  // 35: snd36
    SoundRow{"hish2", 46},  // 36: snd37
    SoundRow{"kick1", 36},  // 37: snd38
    SoundRow{"kick2", 36},  // 38: snd39
    SoundRow{"kick3", 36},  // 39: snd40
    SoundRow{"kick4", 35},  // 40: snd41
    SoundRow{"kick5", 36},  // 41: snd42
    SoundRow{"kick6", 36},  // 42: snd43
    SoundRow{"kick7", 36},  // 43: snd44
    SoundRow{"ride", 51},  // 44: snd45
    SoundRow{"shik", 69},  // 45: snd46
    SoundRow{"shot", 40},  // 46: snd47
    SoundRow{"snare", 38},  // 47: snd48
    SoundRow{"tik1", 37},  // 48: snd49
    SoundRow{"tik2", 75},  // 49: snd50
}};

namespace detail {

// Every asset's name, spelled out once at compile time so asset_name() can hand out views.
struct AssetNames {
    char text[kAssetCount][8] = {};
    std::size_t size[kAssetCount] = {};
};

constexpr AssetNames make_asset_names() {
    static_assert(kSoundCount < 100, "asset names hold at most two digits");
    AssetNames t;
    for (int i = 0; i < kAssetCount; ++i) {
        std::size_t n = 0;
        const auto put = [&](char c) { t.text[i][n++] = c; };
        if (i == kBells) {
            for (char c : std::string_view("bells")) put(c);
        } else {
            for (char c : std::string_view("snd")) put(c);
            if (i + 1 >= 10) put(static_cast<char>('0' + (i + 1) / 10));
            put(static_cast<char>('0' + (i + 1) % 10));
        }
        t.size[i] = n;
    }
    return t;
}

inline constexpr AssetNames kAssetNames = make_asset_names();

}  // namespace detail

// The asset name of a playable asset id: snd<id + 1> for the table's rows (0..49), bells
// for kBells, empty for anything else. Traces, the loader and the generator's file names
// all come from here.
constexpr std::string_view asset_name(int asset) {
    if (asset < 0 || asset >= kAssetCount) return {};
    return {detail::kAssetNames.text[asset], detail::kAssetNames.size[asset]};
}

// A stored sound index selects a row only when it is a whole number 0..49; anything
// else (only a hand-edited save file can hold it) plays nothing.
bool sound_index_valid(double index);

}  // namespace sb
