// art.hpp: the sequencer screen's pictures, for the app's image table.
#pragma once

#include "paint/image_def.hpp"

namespace sb::art {

// seq_bg, the cells (sprt*), the hint line, the playhead, the loop end, the bar's
// controls and the hold-to-reset ring.
void add_sequencer_images(ImageDefs& defs);

}  // namespace sb::art
