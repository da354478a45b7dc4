// families.hpp: the fifty sounds by family, for the sound screen, which shows them
// grouped: every family together, in its own colour. The sound table's order (the
// stored codes) is untouched; this is only the order and grouping of the buttons.
#pragma once

#include <array>
#include <string_view>

#include "platform/audio.hpp"
#include "sounds/sound_table.hpp"

namespace sb {

enum class Family { kicks, drums, claps, kit, tablas, shakers, knocks };
constexpr int kFamilyCount = 7;
constexpr std::array<std::string_view, kFamilyCount> kFamilyNames = {"kicks", "drums",   "claps", "kit",
                                                                     "tablas", "shakers", "knocks"};

// The family of a label, by its name.
constexpr Family family_of(std::string_view label) {
    const auto starts = [&](std::string_view p) { return label.substr(0, p.size()) == p; };
    if (starts("kick")) return Family::kicks;
    if (starts("drum") || label == "dom") return Family::drums;
    if (starts("clap")) return Family::claps;
    if (starts("tab")) return Family::tablas;
    if (starts("tamb") || starts("shik") || starts("hish")) return Family::shakers;
    if (starts("nock") || starts("tik") || starts("tr")) return Family::knocks;
    return Family::kit;  // snare, hihat, ride, crash1, shot, eff1
}

// The rows of the sound table in the order the sound screen shows them: family by
// family, each family in table order.
inline const std::array<int, kSoundCount>& picker_order() {
    static const std::array<int, kSoundCount> order = [] {
        std::array<int, kSoundCount> o{};
        size_t n = 0;
        for (int f = 0; f < kFamilyCount; ++f)
            for (int row = 0; row < kSoundCount; ++row)
                if (static_cast<int>(family_of(kSoundTable[static_cast<size_t>(row)].label)) == f) o[n++] = row;
        return o;
    }();
    return order;
}

}  // namespace sb
