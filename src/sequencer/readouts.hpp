// readouts.hpp: the units a user reads under the sequencer's readouts, which show the
// app's own values (quarter steps, a level, a world x): the loop in steps, the tempo in
// beats per minute (a step is an eighth note), a position as its step and offset.
#pragma once

#include <string>

namespace sb {

// The loop in steps, to two decimals: "10 steps", "8.5 steps", "9.75 steps", and a loop
// end off the quarter steps rounded, "8.61 steps".
std::string steps_text(double ending);
// "112.5 BPM" at 30 frames per second: 8 frames a step, two steps a beat.
std::string bpm_text(double frame_rate);
// The nearest step (1..10) and the offset from its home in eighths of a step:
// "step 3", "step 3 +1/8", "step 1 −1/2", "step 10 +1".
std::string position_text(double x);

}  // namespace sb
