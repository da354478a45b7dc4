// art.hpp: the saves screen's pictures, for the app's image table.
#pragma once

#include "paint/image_def.hpp"

namespace sb::art {

// The backdrop (bg_load), the ways to the screen and back, the slots' pictures and the
// rhythm tools'.
void add_saves_images(ImageDefs& defs);
// The save slots' cards, dots, hold bar and bubbles (slot_art.cpp).
void add_slot_images(ImageDefs& defs);
// UNDO, the share and export buttons and the message backing (tool_art.cpp).
void add_tool_images(ImageDefs& defs);

}  // namespace sb::art
