// screen.hpp: the sequencer screen, the first of main_r: what the list of worlds
// (shell/layout.cpp) needs of it, and its help bit.
#pragma once

#include "model/screens.hpp"

namespace sb {

namespace screens {
inline constexpr unsigned kSequencer = 1u << 0;  // its place in the list of worlds
}

// Its backdrop (with the hint line under the grid), the bar's controls, the step cells,
// the loop end and the playhead; what other folders put on it follows them.
extern const screens::Screen kSequencerScreen;

}  // namespace sb
