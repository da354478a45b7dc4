// audio.hpp: sound playback. Every play starts a new voice that overlaps all voices
// already sounding and plays to the end of its sample; nothing stops a voice.
#pragma once

namespace sb {

// Asset ids: 0..49 are snd1..snd50 (the sound table's rows), 50 is bells.
constexpr int kSoundCount = 50;
constexpr int kBells = 50;
constexpr int kAssetCount = 51;

// How the app sounds, in one place: the mixer's format, the device's buffer, and the
// timing rules built on them.
namespace audio_settings {
constexpr int kSampleRate = 48000;  // the mixer's, the built-in sounds' and the exports' rate
constexpr int kChannels = 2;
constexpr int kBufferFrames = 512;  // the most the device callback pulls at once
// A frame's sounds start this long after its ideal start, beyond one buffer handed to
// the device: room for a late wake-up of the frame loop.
constexpr int kWakeUpRoomFrames = kSampleRate * 30 / 1000;
// A frame that starts more than this late moves the timeline instead of bursting.
constexpr double kMaxLagSeconds = 0.25;
}  // namespace audio_settings

class Audio {
public:
    virtual ~Audio() = default;
    virtual void play(int asset) = 0;
};

}  // namespace sb
