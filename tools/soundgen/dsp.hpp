// dsp.hpp: building blocks for the percussion voices. Everything is double precision and
// draws randomness only from Rng, so a voice is a pure function of its seed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "dmath.hpp"

namespace sg {

// The mixer's rate (the audio device and export both run at 48 kHz), so the app plays the
// built-in sounds as they are, with no conversion at start-up. Every voice is written in
// seconds and hertz; the few constants that were tuned per sample at 44.1 kHz say so.
inline constexpr int kRate = 48000;
inline constexpr double kTunedRate = 44100;
using Buf = std::vector<double>;

inline std::size_t samples_for(double seconds) {
    return static_cast<std::size_t>(seconds * kRate + 0.5);
}

// splitmix64: tiny, well mixed and the same everywhere. Draw into named values, one
// statement each: C++ leaves the order of a call's arguments and of an operator's operands
// open (GCC takes arguments right to left, clang left to right), so two draws in one
// expression would give each compiler a different bank.
class Rng {
public:
    explicit Rng(std::uint64_t seed) : s_(seed) {}
    std::uint64_t next() {
        std::uint64_t z = (s_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    double uni() { return static_cast<double>(next() >> 11) * (1.0 / 9007199254740992.0); }
    double bi() { return 2.0 * uni() - 1.0; }
    double range(double lo, double hi) { return lo + (hi - lo) * uni(); }

private:
    std::uint64_t s_;
};

// Direct form I biquad with the usual cookbook designs.
struct Biquad {
    double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;

    double run(double x) {
        const double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        return y;
    }
    void process(Buf& b) {
        for (double& v : b) v = run(v);
    }

    static Biquad lowpass(double f, double q);
    static Biquad highpass(double f, double q);
    static Biquad bandpass(double f, double q);  // 0 dB at the centre
    static Biquad peak(double f, double q, double gain_db);
};

// Adds amp * e^(-t/decay) * sin(2 pi f t + phase) from t0 on, by a two-pole recursion.
void add_mode(Buf& b, double t0, double f, double amp, double decay, double phase = 0.0);

// A partial whose frequency glides exponentially from f_start to f_end with time constant
// glide, decaying with time constant decay after a short linear rise.
void add_glide(Buf& b, double t0, double f_start, double f_end, double glide, double amp,
               double decay, double rise = 0.0);

// Noise with an attack/decay envelope, through a filter chain, added from t0. Its level per
// hertz is the same at any rate. It takes one draw from rng per sample, so what a voice
// draws after a burst depends on the rate too.
void add_noise(Buf& b, Rng& rng, double t0, double length, double amp, double rise, double decay,
               std::vector<Biquad> filters);

// A small Schroeder room: four combs into two allpasses, mixed back in.
void add_room(Buf& b, double size, double decay, double mix, double damp_hz);

// Soft saturation with make-up so that small signals keep their level.
void saturate(Buf& b, double drive);

void filter(Buf& b, std::vector<Biquad> filters);
void scale(Buf& b, double g);
void mix_into(Buf& dst, const Buf& src, double g, double t0 = 0.0);

}  // namespace sg
