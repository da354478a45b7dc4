// master.hpp: the common finishing chain every voice goes through.
#pragma once

#include "dsp.hpp"

namespace sg {

struct MasterResult {
    double limited_db = 0;  // how far the limiter pulled the loudest peak down
};

// High-passes rumble away, fades both ends, brings the loudness to a common target
// (limiting transients that would pass the peak ceiling, raising low-crest sounds to the
// peak floor) and removes what DC is left.
MasterResult master(Buf& b, double fade_out);

// Peak limiter without look-ahead artefacts: the gain is a smoothed running minimum of the
// gain each sample needs, so no sample ends above ceiling.
void limit(Buf& b, double ceiling, double window_s);

}  // namespace sg
