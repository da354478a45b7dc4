// art.hpp: the app's image table, each image named once with its size and painter.
// The painter and the palette are in paint/ (raster.hpp, theme.hpp); each screen's
// pictures are in its folder (sequencer/, sounds/, saves/, presets/ art.cpp), the
// start-up screen's, the shared ones and the advertising's here.
#pragma once

#include "paint/image_def.hpp"
#include "paint/raster.hpp"
#include "paint/theme.hpp"

namespace sb::art {

// Every image of the app, in a fixed order: the one table of names, sizes and painters.
const ImageDefs& image_defs();

// The start-up screen's pictures (startup_art.cpp).
void add_startup_images(ImageDefs& defs);
// The promotion buttons' and the advertising stand-in's images (art_ads.cpp).
void add_ad_images(ImageDefs& defs);

}  // namespace sb::art
