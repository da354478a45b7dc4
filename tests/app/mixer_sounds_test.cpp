// The bank into the mixer as both hosts do it: every place made before the stream, the
// bank's sounds in theirs, a place the bank has nothing for left as it was; heard
// through the mixer itself (a play of each asset, mixed).
#include <gtest/gtest.h>

#include <vector>

#include "app/mixer_sounds.hpp"

namespace sb {
namespace {

// The first mixed sample of a play of `asset` at the stream's start (one channel).
float first_sample(Mixer& m, int asset) {
    EXPECT_TRUE(m.play(asset, m.time()));
    std::vector<float> out(4);
    m.mix(out.data(), out.size());
    return out[0];
}

TEST(MixerSounds, TheBanksSoundsGoIntoPlacesMadeForEveryAsset) {
    Mixer mixer(48000, 1);
    make_sound_places(mixer);
    // Every place exists: a replacement is taken for the last asset too.
    EXPECT_TRUE(mixer.replace_sound(kAssetCount - 1, {0.25f}));
    mixer.set_sound(7, {0.5f, 0.5f});  // set before, by the host (a sound loaded on its own)
    SoundBank bank;
    bank.sounds[3].samples = {0.1f, 0.1f};
    bank.sounds[9].samples = {0.2f};
    sounds_into_mixer(bank, mixer);
    for (const SoundData& s : bank.sounds) EXPECT_TRUE(s.samples.empty()) << "the bank keeps no sound";
    EXPECT_FLOAT_EQ(first_sample(mixer, 3), soft_limit(0.1f * kMixGain));
    EXPECT_FLOAT_EQ(first_sample(mixer, 9), soft_limit(0.2f * kMixGain));
    // Nothing in the bank for 7: what was set stays; for 4: silence.
    EXPECT_FLOAT_EQ(first_sample(mixer, 7), soft_limit(0.5f * kMixGain));
    EXPECT_FLOAT_EQ(first_sample(mixer, 4), 0.0f);
}

}  // namespace
}  // namespace sb
