// soundgen_main.cpp: the desktop's sound generator (tools/soundgen) for the page, run in a
// worker (web/sounds_worker.js): the page makes its sounds itself instead of loading
// 3.4 MB of WAV. The samples are the bank's 16-bit steps, the numbers the desktop's
// files hold, one sound a call.
#include <emscripten/emscripten.h>

#include <cstdint>
#include <string>
#include <vector>

#include "pcm16.hpp"
#include "voices.hpp"
#include "wav_writer.hpp"

namespace {
std::vector<std::int16_t> g_samples;
std::string g_name;
std::string g_wav;
}  // namespace

extern "C" {

EMSCRIPTEN_KEEPALIVE int sg_count() { return sg::kVoiceCount; }

// The asset's file name as the desktop writes it (snd3.wav).
EMSCRIPTEN_KEEPALIVE const char* sg_name(int index) {
    g_name = index >= 0 && index < sg::kVoiceCount ? sg::file_name(index) : "";
    return g_name.c_str();
}

// Renders sound `index`; its samples stay valid until the next call, sg_length() long.
EMSCRIPTEN_KEEPALIVE const std::int16_t* sg_render(int index) {
    g_samples.clear();
    if (index < 0 || index >= sg::kVoiceCount) return nullptr;
    const sg::Buf b = sg::render_voice(index);
    g_samples.reserve(b.size());
    for (double x : b) g_samples.push_back(sg::pcm16(x));
    return g_samples.data();
}

EMSCRIPTEN_KEEPALIVE int sg_length() { return static_cast<int>(g_samples.size()); }

// The last rendered sound as the desktop's file holds it, byte for byte (the page's
// exporter reads the built-in sounds from such files); sg_wav_size() bytes, valid until
// the next call.
EMSCRIPTEN_KEEPALIVE const char* sg_wav(int rate) {
    g_wav = sg::wav16_bytes(g_samples, rate);
    return g_wav.data();
}

EMSCRIPTEN_KEEPALIVE int sg_wav_size() { return static_cast<int>(g_wav.size()); }

}  // extern "C"
