/*
 * Adds the preset buttons to a world, pairing each table row with the place of the same index.
 */
#include "presets/row.hpp"

#include <iterator>
#include <memory>

#include "presets/places.hpp"
#include "presets/preset_button.hpp"

namespace sb {

// A shorter kPresetX would be read past its end.
static_assert(std::size(layout::kPresetX) == kPresets.size(), "one place for each preset button");

void build_preset_row(Context& c, World& w) {
    for (size_t i = 0; i < kPresets.size(); ++i)
        w.add(std::make_unique<PresetButton>(c, kPresets[i], layout::kPresetX[i], layout::kPresetY));
}

}  // namespace sb
