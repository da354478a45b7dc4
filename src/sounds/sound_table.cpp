/*
 * Checks the range first and wholeness second: 49.5 is in range but fails on floor, and NaN
 * already fails the first comparison.
 */
#include "sounds/sound_table.hpp"

#include <cmath>

namespace sb {

bool sound_index_valid(double index) {
    return index >= 0 && index < kSoundCount && std::floor(index) == index;
}

}  // namespace sb
