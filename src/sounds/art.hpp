// art.hpp: the sound screen's pictures, for the app's image table.
#pragma once

#include "paint/image_def.hpp"

namespace sb::art {

// The backdrop (bg), the ways to the screen and back, the selectors, the sound buttons
// and the own-sound controls.
void add_sound_images(ImageDefs& defs);
// The own-sound controls, the selected sound's ring and their messages' backing
// (own_sound_art.cpp).
void add_own_sound_images(ImageDefs& defs);

}  // namespace sb::art
