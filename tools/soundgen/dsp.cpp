/*
 * Adds decaying partials, gliding partials and filtered noise into a sample buffer, and shapes the
 * buffer as a whole with a room, saturation, filters and gain. The generators add to what is
 * there, so layers can be stacked in turn, and they stop at the buffer's end without growing it.
 * Times in seconds become sample positions through samples_for, and the sine and exponential work
 * goes through dmath to keep the output bytes repeatable.
 */
#include "dsp.hpp"

#include <algorithm>
#include <cmath>

namespace sg {

namespace {
struct Rbj {
    double cw, alpha;
};
// Both values are shared by the designs below: the cosine of the angular frequency per sample, and
// the bandwidth term, which shrinks as q grows.
Rbj rbj(double f, double q) {
    const double w = dm::kTwoPi * f / kRate;
    return {dm::cos(w), dm::sin(w) / (2.0 * q)};
}
// Dividing by a0 here lets Biquad::run leave it out. The delay state keeps its zero defaults, so a
// new filter starts from silence.
Biquad norm(double b0, double b1, double b2, double a0, double a1, double a2) {
    Biquad q;
    q.b0 = b0 / a0;
    q.b1 = b1 / a0;
    q.b2 = b2 / a0;
    q.a1 = a1 / a0;
    q.a2 = a2 / a0;
    return q;
}
// Negative times are clamped to 0 because a negative double has no valid conversion to size_t.
std::size_t start_index(double t0) { return samples_for(t0 < 0 ? 0 : t0); }
}  // namespace

Biquad Biquad::lowpass(double f, double q) {
    const auto [c, a] = rbj(f, q);
    return norm((1 - c) / 2, 1 - c, (1 - c) / 2, 1 + a, -2 * c, 1 - a);
}
Biquad Biquad::highpass(double f, double q) {
    const auto [c, a] = rbj(f, q);
    return norm((1 + c) / 2, -(1 + c), (1 + c) / 2, 1 + a, -2 * c, 1 - a);
}
Biquad Biquad::bandpass(double f, double q) {
    const auto [c, a] = rbj(f, q);
    return norm(a, 0, -a, 1 + a, -2 * c, 1 - a);
}
Biquad Biquad::peak(double f, double q, double gain_db) {
    const auto [c, a] = rbj(f, q);
    // Half the decibels, because the centre gain is A squared: for +6 dB, A is about 1.41 and the
    // peak about 2.
    const double A = dm::db(gain_db / 2);
    return norm(1 + a * A, -2 * c, 1 - a * A, 1 + a / A, -2 * c, 1 - a / A);
}

void add_mode(Buf& b, double t0, double f, double amp, double decay, double phase) {
    const std::size_t s = start_index(t0);
    if (s >= b.size() || f <= 0 || f >= kRate / 2.0) return;
    const double w = dm::kTwoPi * f / kRate;
    // Per-sample factor that brings the amplitude to 1/e after decay seconds.
    const double r = dm::exp(-1.0 / (decay * kRate));
    const double c = 2.0 * r * dm::cos(w);
    const double r2 = r * r;
    double y2 = amp * dm::sin(phase - w) / r;  // the value one step before t0
    double y1 = amp * dm::sin(phase);
    double level = amp < 0 ? -amp : amp;
    // A short ramp (16 samples at 44.1 kHz) so a mode that starts mid-cycle does not click.
    const std::size_t ramp = samples_for(16.0 / kTunedRate);
    for (std::size_t n = s; n < b.size(); ++n) {
        const std::size_t k = n - s;
        // At 48 kHz the ramp is 17 samples long, with gains from 1/18 to 17/18. It scales the
        // output and not the recursion, whose state must stay unramped.
        b[n] += k < ramp ? y1 * static_cast<double>(k + 1) / static_cast<double>(ramp + 1) : y1;
        const double y = c * y1 - r2 * y2;
        y2 = y1;
        y1 = y;
        // The envelope is tracked apart from y1, which passes near zero every half cycle and would
        // end the loop too early.
        level *= r;
        if (level < 1e-7) break;
    }
}

void add_glide(Buf& b, double t0, double f_start, double f_end, double glide, double amp,
               double decay, double rise) {
    const std::size_t s = start_index(t0);
    const double g = dm::exp(-1.0 / (glide * kRate));
    const double d = dm::exp(-1.0 / (decay * kRate));
    const std::size_t rise_n = samples_for(rise);
    // The distance still to glide, which decays towards 0. From 200 Hz to 50 Hz, after glide
    // seconds the frequency is 50 + 150/e, about 105 Hz.
    double excess = f_start - f_end;
    double env = amp;
    double phase = 0;  // in cycles
    for (std::size_t n = s; n < b.size(); ++n) {
        const double f = f_end + excess;
        // At or above half the sample rate the partial would alias, so it stays silent, but phase,
        // glide and envelope still advance and it enters in the right state.
        if (f < kRate / 2.0) {
            double e = env;
            const std::size_t k = n - s;
            if (k < rise_n) e *= static_cast<double>(k) / static_cast<double>(rise_n);
            b[n] += e * dm::sin(dm::kTwoPi * phase);
        }
        // Phase is summed because the frequency changes with each sample. Dropping whole cycles
        // keeps the sine's argument small without altering its value.
        phase += f / kRate;
        phase -= std::floor(phase);
        excess *= g;
        env *= d;
        if ((env < 0 ? -env : env) < 1e-7) break;
    }
}

void add_noise(Buf& b, Rng& rng, double t0, double length, double amp, double rise, double decay,
               std::vector<Biquad> filters) {
    const std::size_t s = start_index(t0);
    const std::size_t len = samples_for(length);
    const std::size_t rise_n = samples_for(rise);
    const std::size_t taper_n = len / 4 + 1;
    const double d = dm::exp(-1.0 / (decay * kRate));
    // White noise of one variance spreads thinner per hertz at a higher rate: scaled so the
    // bands the filters pass keep the level they were tuned to.
    double env = amp * std::sqrt(kRate / kTunedRate);
    // Let the filters ring out a little past the burst.
    const std::size_t tail = samples_for(0.03);
    for (std::size_t k = 0; k < len + tail && s + k < b.size(); ++k) {
        double x = 0;
        if (k < len) {
            double e = env;
            if (k < rise_n) e *= static_cast<double>(k + 1) / static_cast<double>(rise_n + 1);
            // Taper the last quarter so a burst never stops with an audible cut.
            const std::size_t left = len - k;
            if (left < taper_n)
                e *= 0.5 - 0.5 * dm::cos(dm::kPi * static_cast<double>(left) / static_cast<double>(taper_n));
            // Drawn just inside the burst: the tail takes nothing from rng, and a burst cut short
            // by the buffer's end takes fewer draws.
            x = e * rng.bi();
            env *= d;
        }
        // The filters run in series, and their order in the vector is the order of the chain. In
        // the tail they are fed zeros.
        for (Biquad& f : filters) x = f.run(x);
        b[s + k] += x;
    }
}

void add_room(Buf& b, double size, double decay, double mix, double damp_hz) {
    // Mutually prime delays (ms at size 1), scaled to the room.
    static constexpr double kComb[4] = {29.7, 37.1, 41.1, 43.7};
    static constexpr double kAll[2] = {5.0, 1.7};
    Buf wet(b.size(), 0.0);
    for (double ms : kComb) {
        // At least one sample, so that the line is never empty and the modulo never divides by
        // zero. At size 1 the first comb is 1426 samples long.
        const std::size_t dl = std::max<std::size_t>(1, samples_for(ms * size / 1000.0));
        // 6.907755 is ln 1000. A 29.7 ms loop with a decay of 1 s feeds back about 0.81 per pass.
        const double fb = dm::exp(-6.907755 * (ms * size / 1000.0) / decay);  // -60 dB at decay
        const double damp = dm::exp(-dm::kTwoPi * damp_hz / kRate);
        Buf line(dl, 0.0);
        std::size_t pos = 0;
        double lp = 0;
        for (std::size_t n = 0; n < b.size(); ++n) {
            const double out = line[pos];
            // A one-pole low-pass inside the loop, so each repeat loses more treble than the one
            // before.
            lp = out * (1 - damp) + lp * damp;
            line[pos] = b[n] + lp * fb;
            pos = (pos + 1) % dl;
            wet[n] += out * 0.25;
        }
    }
    for (double ms : kAll) {
        const std::size_t dl = std::max<std::size_t>(1, samples_for(ms * size / 1000.0));
        Buf line(dl, 0.0);
        std::size_t pos = 0;
        const double g = 0.6;
        for (double& v : wet) {
            const double delayed = line[pos];
            const double in = v + g * delayed;
            line[pos] = in;
            // Allpass step: it smears the echoes in time while leaving the level of each frequency
            // unchanged.
            v = delayed - g * in;
            pos = (pos + 1) % dl;
        }
    }
    for (std::size_t n = 0; n < b.size(); ++n) b[n] += mix * wet[n];
}

void saturate(Buf& b, double drive) {
    // The slope is 1 near zero and the output stays within 1/drive: with drive 2, 0.01 passes
    // almost unchanged while 1.0 becomes about 0.48.
    for (double& v : b) v = dm::tanh(v * drive) / drive;
}

void filter(Buf& b, std::vector<Biquad> filters) {
    for (Biquad& f : filters) f.process(b);
}

void scale(Buf& b, double g) {
    for (double& v : b) v *= g;
}

// What would run past the end of dst is dropped.
void mix_into(Buf& dst, const Buf& src, double g, double t0) {
    const std::size_t s = start_index(t0);
    for (std::size_t k = 0; k < src.size() && s + k < dst.size(); ++k) dst[s + k] += g * src[k];
}

}  // namespace sg
