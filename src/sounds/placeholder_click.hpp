// placeholder_click.hpp: a stand-in sound for every asset until the generated sound
// bank is wired in: a short click that starts at full level on its first sample (so
// onsets can be found to the sample) and decays within 40 ms, pitched by asset so
// the tracks can be told apart. Not the app's real sounds.
#pragma once

#include <vector>

namespace sb {

std::vector<float> placeholder_click(int asset, int sample_rate);

}  // namespace sb
