// defaults.hpp: the rhythm as it starts and as a reset leaves it: the values that the
// launch, `resets` and the creation of the sequencer's controls give. The record's own
// first values are the same.
#pragma once

namespace sb::defaults {

constexpr double kEnding = 1280;  // the full loop: ten steps, also the longest
constexpr double kMinEnding = 256, kEndingStep = 32;  // the loop-length controls' bound and step
constexpr double kSpd = 16;       // playing: 16 world units per frame
constexpr double kFrameRate = 30; // tempo level 5
constexpr double kSpeedb = 5;
constexpr double kSpeede = 40;    // the loop length readout of the full loop
constexpr double kAdverts = 7;    // so that main_r's first frame asks for a full-screen advertisement

// The three tracks' sounds: a sound index with its label, as the sound table pairs them.
struct TrackSound {
    double index;
    const char* label;
};
constexpr TrackSound kTrackSounds[3] = {{2, "drum1"}, {3, "drum2"}, {34, "eff1"}};

}  // namespace sb::defaults
