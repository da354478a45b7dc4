// voices.hpp: the bank's fifty percussion voices plus the bell chime, in asset order.
#pragma once

#include <array>
#include <string>

#include "dsp.hpp"

namespace sg {

inline constexpr int kVoiceCount = 51;  // 0..49 are snd1..snd50, 50 is the bell chime
inline constexpr int kBellsIndex = 50;

struct Voice {
    const char* label;
    double seconds;   // total length including the fade-out
    double fade_out;  // seconds
    void (*render)(Buf&, Rng&);
};

const std::array<Voice, kVoiceCount>& voices();

// "snd1.wav" .. "snd50.wav", "bells.wav"
std::string file_name(int index);

// The finished voice: raw render, then mastering (level, fades, DC), samples in [-1, 1].
Buf render_voice(int index);

}  // namespace sg
