// screen.hpp: the saves screen: what the list of worlds (shell/layout.cpp) needs of
// it, and its help bit.
#pragma once

#include "model/screens.hpp"

namespace sb {

namespace screens {
inline constexpr unsigned kSaves = 1u << 2;  // its place in the list of worlds
}

// The ten save slots, what other folders put there (the promotions), and share and
// export; its way in stands on the sequencer screen.
extern const screens::Screen kSavesScreen;

}  // namespace sb
