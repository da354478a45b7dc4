// theme.hpp: one palette for the whole app, and the corner and outline every picture wears.
#pragma once

#include "paint/raster.hpp"

namespace sb::art::theme {

// Every screen's background, one flat shade to its edges: the letterbox bars around a
// screen of another shape wear the same, so the bars do not show as bars.
constexpr Colour kBg = hex(0x10131F);
constexpr Colour kPanel = hex(0x171C2A), kPanelEdge = hex(0x2C3447);
constexpr Colour kInset = hex(0x0E121C);
constexpr Colour kInk = hex(0xE9EDF5), kInkDim = hex(0x8A93A8);
constexpr Colour kAccent = hex(0x7B6CFF), kAccentLight = hex(0xB3A9FF);
constexpr Colour kTrack[3] = {hex(0xFF5C8A), hex(0x33C6F4), hex(0x8BE05A)};
constexpr Colour kWarning = hex(0xFFB23F);
constexpr Colour kTag = hex(0xC9D0DE);
constexpr double kRadius = 12;  // world units, every rounded corner
constexpr double kStroke = 2;   // world units, every outline

}  // namespace sb::art::theme
