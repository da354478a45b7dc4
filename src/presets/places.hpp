// places.hpp: the preset row's named places on the sequencer screen, under its bar:
// five buttons, each with its name on it (the name's top is kNameRise above the
// button's centre, presets/preset_button.hpp).
#pragma once

#include "model/places.hpp"

namespace sb::layout {

constexpr double kPresetY = 182;
constexpr double kPresetW = 216, kPresetH = 76;
constexpr double kPresetX[5] = {144, 392, 640, 888, 1136};

}  // namespace sb::layout
