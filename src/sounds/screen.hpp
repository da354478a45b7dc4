// screen.hpp: the sound screen: what the list of worlds (shell/layout.cpp) needs of
// it, and its help bit.
#pragma once

#include "model/screens.hpp"

namespace sb {

namespace screens {
inline constexpr unsigned kSounds = 1u << 1;  // its place in the list of worlds
}

// The three track selectors, the fifty sounds grouped by family, and the user's own
// sound for the one tapped last; its way in stands on the sequencer screen.
extern const screens::Screen kSoundScreen;

}  // namespace sb
