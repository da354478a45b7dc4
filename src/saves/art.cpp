// art.cpp: the saves screen's own pictures: its bare backdrop (the slots draw their own
// cards) and the ways to the screen and back, whose words the buttons draw themselves.
#include "saves/art.hpp"

#include "paint/looks.hpp"
#include "saves/places.hpp"

namespace sb::art {

void add_saves_images(ImageDefs& d) {
    using namespace layout;
    d.push_back({"bg_load", top_left(kScreenW, kScreenH), no_captions(screen_backdrop)});
    d.push_back({"btn_to_saves", centred_info(kToSaves.w, kToSaves.h),
                 [](Raster& r, Captions& c) { nav_button(r, c, nullptr, false); }});
    d.push_back({"btn_back_saves", centred_info(kSavesBack.w, kSavesBack.h),
                 [](Raster& r, Captions& c) { back_button(r, c, false, kSavesBackArrowX); }});
    add_slot_images(d);
    add_tool_images(d);
}

}  // namespace sb::art
