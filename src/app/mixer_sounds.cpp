/*
 * Fills a mixer's sound table in two steps: an empty entry for each asset, then the samples a bank
 * holds, handed over by move.
 */
#include "app/mixer_sounds.hpp"

#include <utility>

namespace sb {

void make_sound_places(Mixer& mixer) {
    for (int asset = 0; asset < kAssetCount; ++asset) mixer.set_sound(asset, {});
}

void sounds_into_mixer(SoundBank& bank, Mixer& mixer) {
    for (size_t asset = 0; asset < bank.sounds.size(); ++asset) {
        std::vector<float>& samples = bank.sounds[asset].samples;
        if (!samples.empty()) mixer.set_sound(static_cast<int>(asset), std::move(samples));
        samples = {};
    }
}

}  // namespace sb
