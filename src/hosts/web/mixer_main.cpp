// mixer_main.cpp: the mixer as a module of its own (mixer.wasm) for the page's audio
// worklet, which renders the stream on the browser's audio thread. The same Mixer the
// desktop and the page's fallback use (platform/mixer.cpp), behind a few C calls: no
// Emscripten runtime and no imports (mixer_runtime.cpp answers what the C library would
// ask the host for); its memory is exported, and grows as the sounds are handed in.
// The worklet calls it from one thread only, so the mixer's queue has one producer (the
// plays the page posts) and one consumer (mix) on the same thread.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/audio.hpp"
#include "platform/mixer.hpp"

#define SBM_EXPORT(name) extern "C" __attribute__((export_name(#name)))

namespace {

sb::Mixer& mixer() {
    static sb::Mixer m(sb::audio_settings::kSampleRate, sb::audio_settings::kChannels);
    return m;
}

std::vector<float> g_staged;  // the next sound's samples, written by the worklet
std::vector<float> g_out;     // the last block mixed, interleaved

}  // namespace

// Room for `frames` mono samples of the next sound; then sbm_sound_set() takes them.
SBM_EXPORT(sbm_sound_buffer) float* sbm_sound_buffer(int frames) {
    g_staged.assign(frames > 0 ? static_cast<size_t>(frames) : 0, 0.0f);
    return g_staged.data();
}

SBM_EXPORT(sbm_sound_set) void sbm_sound_set(int id) { mixer().set_sound(id, std::move(g_staged)); g_staged = {}; }

// The staged samples as sound `id`'s new data while the stream plays (the mixer's
// replace_sound): voices of the old data play it out, plays from the next mix on take the
// new. 0 when too many replacements wait: the samples are not taken (stage them again later).
SBM_EXPORT(sbm_sound_replace) int sbm_sound_replace(int id) {
    if (!mixer().replace_sound(id, std::move(g_staged))) return 0;
    g_staged = {};
    return 1;
}

// Frees the replaced data no voice plays any more (the mixer's collect).
SBM_EXPORT(sbm_collect) void sbm_collect() { mixer().collect(); }

// Play sound `id` from stream sample `start`; 0 when the queue was full (lost, counted).
SBM_EXPORT(sbm_play) int sbm_play(int id, double start) { return mixer().play(id, static_cast<int64_t>(start)) ? 1 : 0; }

// The next `frames` frames of the stream, interleaved stereo, valid until the next call.
SBM_EXPORT(sbm_mix) const float* sbm_mix(int frames) {
    const size_t n = frames > 0 ? static_cast<size_t>(frames) : 0;
    if (g_out.size() < n * sb::audio_settings::kChannels) g_out.resize(n * sb::audio_settings::kChannels);
    mixer().mix(g_out.data(), n);
    return g_out.data();
}

// The whole output ramps to silence (on) or back up (off) from the next sbm_mix() on, the
// voices going on meanwhile: the page hushes it before its audio stops (hidden), which
// would otherwise cut every sound mid-way, and lifts it as the audio starts again.
SBM_EXPORT(sbm_hush) void sbm_hush(int on) { mixer().set_hushed(on != 0); }

// 1 once the output has reached silence since sbm_hush(1).
SBM_EXPORT(sbm_hushed) int sbm_hushed() { return mixer().hushed() ? 1 : 0; }

// The stream sample the next sbm_mix() starts on.
SBM_EXPORT(sbm_time) double sbm_time() { return static_cast<double>(mixer().time()); }

// The mixer's counters: 0 voices started, 1 late, 2 dropped by the cap, 3 lost, 4 sounding now.
SBM_EXPORT(sbm_stat) double sbm_stat(int which) {
    const sb::Mixer::Stats s = mixer().stats();
    switch (which) {
        case 0: return static_cast<double>(s.voices);
        case 1: return static_cast<double>(s.late);
        case 2: return static_cast<double>(s.dropped);
        case 3: return static_cast<double>(s.lost);
        case 4: return static_cast<double>(mixer().sounding());
        default: return -1;
    }
}
