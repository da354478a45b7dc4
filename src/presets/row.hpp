// row.hpp: the preset row, which stands on the sequencer screen under its bar: its
// builder and its pictures, which the list of worlds (shell/layout.cpp) puts there.
#pragma once

#include "model/context.hpp"
#include "paint/image_def.hpp"

namespace sb {

// The five preset buttons, in the table's order, at presets/places.hpp's places.
void build_preset_row(Context& c, World& w);

namespace art {
// Each preset button's two pictures (art.cpp), in the table's order.
void add_preset_images(ImageDefs& defs);
}  // namespace art

}  // namespace sb
