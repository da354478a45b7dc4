// layout.hpp: where everything stands. The worlds of the app and the positions of
// their elements; world coordinates, 1280 x 720 per screen, the bottom 90 units of
// every screen kept free for the banner.
#pragma once

#include "app/context.hpp"

namespace sb {

namespace layout {
// The three rows of step cells (the cells' x is the centre of their image).
constexpr double kRowY[3] = {232, 368, 504};
constexpr double kCellSize = 112;
constexpr double kPlayheadStartX = 0;
constexpr double kPlayheadY = 164;       // top of the playhead line
constexpr double kGridTop = 164, kGridBottom = 572;
constexpr double kSoundScreenX = 2560;
constexpr double kSavesScreenX = 3840;
}  // namespace layout

// Defines the start-up world "room0" and "main_r".
void define_worlds(Context& c);

}  // namespace sb
