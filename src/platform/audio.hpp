// audio.hpp: sound playback. Every play starts a new voice that overlaps all voices
// already sounding and plays to the end of its sample; nothing stops a voice.
#pragma once

namespace sb {

// Asset ids: 0..49 are snd1..snd50 (the sound table's rows), 50 is bells.
constexpr int kSoundCount = 50;
constexpr int kBells = 50;
constexpr int kAssetCount = 51;

class Audio {
public:
    virtual ~Audio() = default;
    virtual void play(int asset) = 0;
};

}  // namespace sb
