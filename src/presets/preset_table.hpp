// preset_table.hpp: the five built-in rhythms as constant data, the one table that the
// preset buttons, their art, the tests and the export read. A preset lists only what
// differs from the reset: the steps it switches on, the cells it places off their
// default x, its loop end, the tracks whose sound it sets and its tempo. A track sound
// is stored as the sound index alone; its label is the sound table's row, so index and
// label cannot disagree. Loop ends need not lie on the playhead's 16-unit grid (1102,
// 1210) and are used as they are.
#pragma once

#include <array>
#include <span>
#include <string_view>

#include "model/defaults.hpp"
#include "model/step_ids.hpp"
#include "model/tempo.hpp"
#include "sounds/sound_table.hpp"

namespace sb {

struct PresetCell {
    int id;    // step id
    double x;  // where the preset places its cell
};

struct PresetSound {
    int track;  // 1..3
    int index;  // a row of the sound table
    constexpr std::string_view label() const { return kSoundTable[static_cast<size_t>(index)].label; }
};

struct Preset {
    std::string_view kind;  // the button's element kind
    std::string_view name;  // drawn on the button, and what find_preset() looks up
    bool counted;           // a press on its button counts toward `adverts`
    std::span<const int> steps_on;
    std::span<const PresetCell> cells;    // cells off their default x
    double ending;
    std::span<const PresetSound> sounds;  // a track not listed keeps the reset's sound
    double frame_rate;
    int tempo_level;  // what `speedb` shows

    // Where the preset puts a step id's cell: its listed x, or the default.
    constexpr double cell_x(int id) const {
        for (const PresetCell& c : cells)
            if (c.id == id) return c.x;
        return default_x(id);
    }
    constexpr bool on(int id) const {
        for (int s : steps_on)
            if (s == id) return true;
        return false;
    }
    // The sound index a track plays after the load, listed or the reset's.
    constexpr int sound_index(int track) const {
        for (const PresetSound& s : sounds)
            if (s.track == track) return s.index;
        return static_cast<int>(defaults::kTrackSounds[track - 1].index);
    }
};

namespace preset_data {

inline constexpr int kChobySteps[] = {1, 2, 3, 5, 24, 27, 28};
inline constexpr PresetCell kChobyCells[] = {{2, 208}, {3, 352}, {5, 624}, {24, 480}, {27, 816}, {28, 1024}};
inline constexpr PresetSound kChobySounds[] = {{1, 2}, {2, 3}};

inline constexpr int kRockSteps[] = {1, 2, 3, 4, 5, 6, 7, 8, 23, 27, 41, 44, 45};
inline constexpr PresetSound kRockSounds[] = {{1, 35}, {2, 47}, {3, 37}};

inline constexpr int kHouseSteps[] = {3, 7, 22, 24, 26, 28, 41, 43, 45, 47};
inline constexpr PresetSound kHouseSounds[] = {{1, 30}, {2, 43}, {3, 37}};

inline constexpr int kBaladySteps[] = {1, 3, 22};
inline constexpr PresetSound kBaladySounds[] = {{1, 23}, {2, 22}};

inline constexpr int kZafaSteps[] = {1, 5, 22, 23, 24, 25, 27, 28, 42, 43, 44, 45, 47, 48};
inline constexpr PresetCell kZafaCells[] = {{5, 672},  {22, 208}, {23, 288}, {24, 368}, {25, 512}, {27, 816},
                                            {42, 208}, {43, 288}, {44, 368}, {45, 512}, {47, 816}};
inline constexpr PresetSound kZafaSounds[] = {{1, 23}, {2, 21}, {3, 11}};

}  // namespace preset_data

// In the order the buttons stand, left to right.
inline constexpr std::array<Preset, 5> kPresets = {{
    {"choby_o", "choby", true, preset_data::kChobySteps, preset_data::kChobyCells, 1102, preset_data::kChobySounds,
     30, 5},
    {"rock_o", "Rock", false, preset_data::kRockSteps, {}, 1024, preset_data::kRockSounds, 30, 5},
    {"house_o", "House", false, preset_data::kHouseSteps, {}, 1024, preset_data::kHouseSounds, 30, 5},
    {"balady_o", "Balady", false, preset_data::kBaladySteps, {}, 512, preset_data::kBaladySounds, 35, 6},
    {"zafa", "Zafa", false, preset_data::kZafaSteps, preset_data::kZafaCells, 1210, preset_data::kZafaSounds, 30, 5},
}};

// The preset of that name, matched without regard to case ("zafa", "ROCK"), or nullptr.
const Preset* find_preset(std::string_view name);

namespace preset_data {

// What every preset must hold for its load to make sense; checked once, at compile time.
constexpr bool valid_step_id(int id) {
    for (int s : kStepIds)
        if (s == id) return true;
    return false;
}

constexpr bool well_formed(const Preset& p) {
    if (p.frame_rate != frame_rate_of_level(p.tempo_level) || !tempo_level_valid(p.tempo_level)) return false;
    for (int id : p.steps_on) {
        // Every step it switches on sounds: it lies before the loop end, on the playhead's grid.
        if (!valid_step_id(id) || !(p.cell_x(id) < p.ending)) return false;
    }
    for (const PresetCell& c : p.cells) {
        const auto whole = static_cast<long long>(c.x);
        if (!valid_step_id(c.id) || c.x < 0 || static_cast<double>(whole) != c.x || whole % 16 != 0) return false;
    }
    for (const PresetSound& s : p.sounds)
        if (s.track < 1 || s.track > kTracks || s.index < 0 || s.index >= kSoundCount) return false;
    return true;
}

constexpr bool all_well_formed() {
    for (const Preset& p : kPresets)
        if (!well_formed(p)) return false;
    return true;
}
static_assert(all_well_formed(), "a preset has a step past its loop end, off the grid, or a wrong tempo or sound");

}  // namespace preset_data

}  // namespace sb
