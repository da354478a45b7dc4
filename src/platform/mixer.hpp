// mixer.hpp: the voice mixer behind the audio device. Sound data (mono float samples
// at the output rate, loaded before the device starts) is kept apart from voices
// (one play of a sound from a given stream sample). The device callback pulls mix();
// the frame loop hands plays over through a single-producer single-consumer queue,
// so neither side ever blocks the other. Stream time is counted in samples.
// A sound can be replaced while the device plays (a user's own sample): the new data
// goes to the callback through a second such queue, and the callback hands the old data
// back through a third once no voice plays it, for the frame loop to free: the callback
// never allocates or frees, and a voice of the old data plays out.
// Limits: one producer thread and one consumer thread; a voice whose start has already
// been rendered when it arrives starts at once (counted as late); at most kMaxVoices
// sound together, the oldest is dropped first (faded out over kDropFade samples, so it
// never clicks; at most kMaxVoices fade at once, beyond that the oldest fading one stops
// at once); at most kSwapSlots replacements wait to be taken or freed at once.
#pragma once

#include <algorithm>
#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace sb {

// Sum of voices times this gain, then a soft knee above kKnee: a single voice passes
// unchanged below the knee, any stack of voices stays inside (-1, 1) and never wraps.
constexpr float kMixGain = 0.7f;
constexpr float kKnee = 0.6f;
float soft_limit(float x);

class Mixer {
public:
    static constexpr size_t kMaxVoices = 256;
    static constexpr size_t kQueueSize = 1024;  // plays in flight between two callbacks
    // A voice the cap pushes out fades to silence over this many samples (2.7 ms at
    // 48 kHz; a power of two, so the ramp's steps are exact) instead of stopping dead.
    static constexpr int64_t kDropFade = 128;

    static constexpr size_t kSwapSlots = 64;    // replacements in flight or waiting to be freed

    Mixer(int sample_rate, int channels);
    ~Mixer();
    Mixer(const Mixer&) = delete;
    Mixer& operator=(const Mixer&) = delete;

    // Before the device starts: the samples of sound `id` (mono, at the output rate).
    void set_sound(int id, std::vector<float> samples);
    // While the device may play, frame loop side: new samples for sound `id`, which the
    // callback takes at its next mix(); plays from then on use them, voices already
    // sounding play the old ones to their end. False when too many replacements wait
    // (try again after a few callbacks); the samples are then not taken.
    bool replace_sound(int id, std::vector<float> samples);
    // Frame loop side: frees the replaced samples the callback has given back (no voice
    // plays them any more). replace_sound() does it too.
    void collect();
    // Replacements handed over whose old data is not freed yet.
    size_t swaps_pending() const { return swaps_out_; }
    int sample_rate() const { return rate_; }
    int channels() const { return channels_; }

    // Frame loop side: the whole output ramps down to silence over kDropFade samples from
    // the next mix() on (true), or back up (false); the voices go on meanwhile. For a
    // device about to stop or start mid-sound, which would otherwise click.
    void set_hushed(bool on) { hush_.store(on, std::memory_order_release); }
    // The output has reached silence since set_hushed(true).
    bool hushed() const { return silent_.load(std::memory_order_acquire); }

    // Frame loop side: play `id` from stream sample `start`. False when the queue is
    // full (the play is lost and counted).
    bool play(int id, int64_t start);

    // Callback side: renders `frames` frames (interleaved channels) from the current
    // stream time and advances it.
    void mix(float* out, size_t frames);

    // Samples rendered so far: the stream time of the next mix().
    int64_t time() const { return time_.load(std::memory_order_acquire); }

    struct Stats {
        uint64_t voices = 0;   // voices started
        uint64_t late = 0;     // arrived after their start sample was rendered
        uint64_t dropped = 0;  // pushed out by the voice cap
        uint64_t lost = 0;     // queue full
    };
    Stats stats() const;
    size_t sounding() const { return voice_count_.load(std::memory_order_relaxed); }

private:
    struct Play {
        int id;
        int64_t start;
    };
    static constexpr int64_t kNoFade = INT64_MAX / 2;
    struct Voice {
        const std::vector<float>* data;
        int64_t start;
        int64_t fade_at = kNoFade;  // stream sample its fade-out begins (the cap pushed it out)
        int64_t end() const {
            return std::min(start + static_cast<int64_t>(data->size()), fade_at + kDropFade);
        }
    };
    using Samples = std::vector<float>;
    struct Swap {
        int id;
        Samples* data;  // owned by whoever holds the slot
    };
    // A single-producer single-consumer ring of owned buffers.
    template <class T>
    struct Ring {
        std::array<T, kSwapSlots + 1> slots{};
        std::atomic<size_t> head{0}, tail{0};
        bool push(T v);
        bool pop(T& v);
    };
    void take_plays(int64_t now);
    void make_room(int64_t now);
    void take_swaps();
    void give_back_unplayed();
    void ramp_gain(float* o, size_t n, bool hush);

    int rate_, channels_;
    // Owned; only the callback changes an entry once the device runs (set_sound before).
    std::vector<Samples*> sounds_;
    Ring<Swap> swaps_;                           // frame loop -> callback: new data
    Ring<Samples*> freed_;                       // callback -> frame loop: old data no voice plays
    std::array<Samples*, kSwapSlots> retired_{};  // callback only: old data voices may still play
    size_t retired_count_ = 0;
    size_t swaps_out_ = 0;                       // frame loop only: handed over, not yet freed
    std::array<Play, kQueueSize> queue_{};
    std::atomic<size_t> head_{0}, tail_{0};  // head: next to read (callback), tail: next to write
    std::vector<Voice> voices_;              // oldest first; only the callback touches it
    size_t fading_ = 0;                      // of voices_, those fading out
    std::vector<float> sum_;                 // mono scratch, grown outside the hot path
    std::atomic<int64_t> time_{0};
    std::atomic<bool> hush_{false}, silent_{false};
    float gain_ = 1;  // callback only: the output's gain, ramping toward hush_'s
    std::atomic<size_t> voice_count_{0};
    std::atomic<uint64_t> started_{0}, late_{0}, dropped_{0}, lost_{0};
};

}  // namespace sb
