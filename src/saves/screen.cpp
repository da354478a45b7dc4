/*
 * Describes the saves screen as one constant record, whose two functions fill a world with the
 * backdrop, then with the slots and the rhythm's buttons.
 */
#include "saves/screen.hpp"

#include <memory>

#include "saves/art.hpp"
#include "saves/places.hpp"
#include "saves/rhythm_tools.hpp"
#include "saves/save_slot.hpp"

namespace sb {
namespace {

// Everything after `w` goes on to T's constructor, and the world takes ownership of the new
// element.
template <class T, class... A>
void put(World& w, A&&... args) {
    w.add(std::make_unique<T>(std::forward<A>(args)...));
}

void backdrop(Context& c, World& w) {
    put<screens::ScreenBackground>(w, c, "bg_load_o", "bg_load", layout::kSavesScreenX);
}

void build(Context& c, World& w, const screens::Others& others) {
    using namespace layout;
    // Numbers start at 1 because they name both element and file: slot 1 is save1_o and save1.ini.
    for (int n = 1; n <= kSlotCount; ++n) put<SaveSlot>(w, c, n, slot_x(n), slot_y(n));
    // Runs here so that what other folders add comes after the slots and before share and export.
    others();
    // kShare and kExport hold x within the screen, so the screen's own x is added; slot_x(n) is
    // passed unshifted.
    put<ShareButton>(w, c, kSavesScreenX + kShare.cx(), kShare.cy());
    put<ExportButton>(w, c, kSavesScreenX + kExport.cx(), kExport.cy());
}

}  // namespace

extern const screens::Screen kSavesScreen{
    screens::kSaves,
    "saves",
    layout::kSavesScreenX,
    backdrop,
    build,
    art::add_saves_images,
    {"goto_training_o",
     "btn_to_saves",
     layout::kToSaves,
     "to the saved rhythms",
     {{Font::f1, layout::kToSaves.cx(), layout::kToSavesLabelY, "Saved Rhythms"}, {}}},
    {"go_to_main_o",
     "btn_back_saves",
     layout::kSavesBack,
     "back",
     {{Font::f0, layout::kSavesBackLabelX, layout::kSavesLabelY, "Back  "},
      {Font::f0, layout::kSavesTitleX, layout::kSavesLabelY, "Hold to save or release to load "}}},
};

}  // namespace sb
