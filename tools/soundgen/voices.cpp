#include "voices.hpp"

#include <cmath>
#include <iterator>

#include "master.hpp"

namespace sg {

namespace {

using BQ = Biquad;

// ---------------------------------------------------------------- shared models

// A decaying partial set on a membrane: ratios of an ideal circular membrane, which is
// what makes a hand drum sound like skin rather than a string.
constexpr double kMembrane[] = {1.0, 1.594, 2.136, 2.296, 2.653, 2.918, 3.156, 3.501};

struct Stroke {
    double f0;        // fundamental after the bend
    double bend;      // semitones above f0 at the strike
    double bend_tau;  // how fast the skin settles
    double decay;     // fundamental's decay; overtones decay faster
    double bright;    // 0 = fundamental only, 1 = strong overtones
};

void membrane(Buf& b, double t0, const Stroke& s, double amp) {
    for (int k = 0; k < 8; ++k) {
        const double r = kMembrane[k];
        const double a = amp * (k == 0 ? 1.0 : s.bright * 0.7 / (1.0 + 0.35 * k));
        const double d = s.decay / (1.0 + 0.9 * k);
        const double f = s.f0 * r;
        add_glide(b, t0, f * dm::semitones(s.bend), f, s.bend_tau, a, d, 0.0003);
    }
}

// Harmonic partials (the loaded head of a pitched hand drum), all bending together.
void harmonic_drum(Buf& b, double t0, double f_start, double f_end, double tau,
                   const double (&amps)[6], const double (&decays)[6], double amp) {
    for (int k = 0; k < 6; ++k) {
        if (amps[k] <= 0) continue;
        const double h = k + 1.0;
        add_glide(b, t0, f_start * h, f_end * h, tau, amp * amps[k], decays[k], 0.0003);
    }
}

// The strike itself: a short filtered noise click.
void click(Buf& b, Rng& rng, double t0, double amp, double length, double centre, double q) {
    add_noise(b, rng, t0, length, amp, 0.0002, length / 3.0, {BQ::bandpass(centre, q)});
}

// Kick body: a sine whose pitch drops from f_start to f_end.
void kick_body(Buf& b, double f_start, double f_end, double glide, double decay, double amp) {
    add_glide(b, 0.0, f_start, f_end, glide, amp, decay, 0.0004);
}

// A set of tambourine jingles: each jingle is a pair of small discs with a handful of
// inharmonic modes. The set is fixed per instrument; hits excite random subsets.
struct Jingles {
    struct One {
        double f[5];
        double d[5];
    };
    One j[12];
    int count;

    Jingles(Rng& rng, int n, double lo, double hi, double decay) : count(n) {
        for (int i = 0; i < n; ++i)
            for (int m = 0; m < 5; ++m) {
                j[i].f[m] = lo * dm::exp(rng.uni() * dm::log(hi / lo));
                j[i].d[m] = decay * rng.range(0.5, 1.2);
            }
    }

    void hit(Buf& b, Rng& rng, double t, double amp, double spread) const {
        for (int i = 0; i < count; ++i) {
            const double a = amp * rng.range(0.25, 1.0);
            const double u1 = rng.uni();
            const double u2 = rng.uni();
            const double ti = t + spread * u1 * u2;
            for (int m = 0; m < 5; ++m) {
                const double phase = rng.uni() * dm::kTwoPi;
                const double level = rng.range(0.3, 1.0);
                add_mode(b, ti, j[i].f[m], a * level * 0.3, j[i].d[m], phase);
            }
            add_noise(b, rng, ti, 0.0015, a * 0.3, 0.0001, 0.0006, {BQ::highpass(5000, 0.7), BQ::lowpass(14000, 0.7)});
        }
    }
};

// Band-limited square (odd harmonics up to 17 kHz) added for the whole buffer.
void add_square(Buf& b, double f, double amp) {
    for (int h = 1; f * h < 17000.0; h += 2) add_mode(b, 0.0, f * h, amp / h, 1e9);
}

void envelope(Buf& b, double rise, double decay) {
    const std::size_t rn = samples_for(rise);
    const double d = dm::exp(-1.0 / (decay * kRate));
    double e = 1.0;
    for (std::size_t n = 0; n < b.size(); ++n) {
        double g = e;
        if (n < rn) g *= static_cast<double>(n + 1) / static_cast<double>(rn + 1);
        b[n] *= g;
        e *= d;
    }
}

// Six detuned squares: the metallic core of a hi-hat.
Buf metal(std::size_t n, double scale) {
    static constexpr double kF[6] = {205.3, 304.4, 369.6, 522.7, 540.0, 800.0};
    Buf m(n, 0.0);
    for (double f : kF) add_square(m, f * scale, 1.0);
    return m;
}

// Random inharmonic modes between lo and hi (log-uniform), lower ones ringing longer.
void cymbal_modes(Buf& b, Rng& rng, int count, double lo, double hi, double decay, double amp) {
    for (int i = 0; i < count; ++i) {
        const double u = rng.uni();
        const double f = lo * dm::exp(u * dm::log(hi / lo));
        const double d = decay * (1.3 - 0.8 * u) * rng.range(0.6, 1.2);
        const double phase = rng.uni() * dm::kTwoPi;
        const double level = rng.range(0.2, 1.0);
        add_mode(b, 0.0, f, amp * level, d, phase);
    }
}

// Bead grains for shakers: tiny filtered clicks scattered with a density envelope.
void grains(Buf& b, Rng& rng, double t0, int count, double spread_tau, double amp, double centre,
            double q) {
    for (int i = 0; i < count; ++i) {
        // Exponentially distributed offsets: most beads hit right after the stroke.
        const double t = t0 - spread_tau * dm::log(1.0 - 0.98 * rng.uni());
        const double a = amp * rng.range(0.2, 1.0) * dm::exp(-(t - t0) / (2 * spread_tau));
        add_noise(b, rng, t, 0.0012, a, 0.0001, 0.0005,
                  {BQ::bandpass(centre * rng.range(0.8, 1.25), q)});
    }
}

// ---------------------------------------------------------------- kicks

void kick1(Buf& b, Rng& rng) {  // punchy, the everyday kick
    kick_body(b, 170, 54, 0.03, 0.12, 1.0);
    add_glide(b, 0, 300, 120, 0.015, 0.18, 0.04, 0.0003);
    click(b, rng, 0, 0.5, 0.006, 3200, 0.8);
    saturate(b, 1.6);
}
void kick2(Buf& b, Rng& rng) {  // short and tight
    kick_body(b, 220, 72, 0.012, 0.045, 1.0);
    add_mode(b, 0, 150, 0.2, 0.03);
    click(b, rng, 0, 0.8, 0.004, 5000, 0.9);
}
void kick3(Buf& b, Rng& rng) {  // long and boomy
    kick_body(b, 110, 43, 0.06, 0.3, 1.0);
    click(b, rng, 0, 0.12, 0.008, 1200, 0.7);
    filter(b, {BQ::lowpass(2500, 0.7)});
}
void kick4(Buf& b, Rng& rng) {  // acoustic: felt beater, shell, a little room
    kick_body(b, 135, 62, 0.02, 0.09, 1.0);
    add_mode(b, 0, 62 * 1.594, 0.35, 0.05);
    add_mode(b, 0, 62 * 2.136, 0.2, 0.035);
    add_noise(b, rng, 0, 0.01, 0.6, 0.0003, 0.003, {BQ::lowpass(2500, 0.7), BQ::highpass(300, 0.7)});
    add_room(b, 0.4, 0.3, 0.25, 4000);
}
void kick5(Buf& b, Rng& rng) {  // overdriven
    kick_body(b, 190, 55, 0.03, 0.14, 1.0);
    click(b, rng, 0, 0.3, 0.005, 2500, 0.8);
    saturate(b, 7.0);
    filter(b, {BQ::lowpass(6000, 0.7)});
}
void kick6(Buf& b, Rng& rng) {  // electronic zap: a wide, fast sweep
    kick_body(b, 1400, 48, 0.011, 0.12, 1.0);
    add_glide(b, 0, 2800, 96, 0.008, 0.15, 0.05);
    (void)rng;
    saturate(b, 2.0);
}
void kick7(Buf& b, Rng& rng) {  // deep round club kick with a crisp tick
    kick_body(b, 150, 46, 0.045, 0.17, 1.0);
    add_mode(b, 0, 1650, 0.22, 0.003);
    add_noise(b, rng, 0, 0.003, 0.2, 0.0001, 0.001, {BQ::highpass(6000, 0.7)});
    saturate(b, 1.2);
}

// ---------------------------------------------------------------- snare and claps

void snare(Buf& b, Rng& rng) {
    add_glide(b, 0, 260, 188, 0.01, 1.0, 0.07, 0.0003);
    add_mode(b, 0, 332, 0.45, 0.05);
    add_mode(b, 0, 457, 0.25, 0.035);
    add_noise(b, rng, 0, 0.4, 0.75, 0.0005, 0.085,
              {BQ::highpass(1800, 0.7), BQ::peak(5200, 1.0, 4.0), BQ::lowpass(11000, 0.7)});
    click(b, rng, 0, 0.6, 0.004, 3000, 0.8);
    add_room(b, 0.5, 0.35, 0.12, 6000);
}

// Claps: a few noise bursts a few ms apart, the last one trailing into the room.
void clap_bursts(Buf& b, Rng& rng, const double* times, int n, double burst_decay, double tail,
                 double tail_amp) {
    for (int i = 0; i < n; ++i)
        add_noise(b, rng, times[i], 0.008, rng.range(0.7, 1.0), 0.0003, burst_decay, {});
    add_noise(b, rng, times[n - 1], tail * 5, tail_amp, 0.0003, tail, {});
}

void clap1(Buf& b, Rng& rng) {  // one pair of hands in a small room
    const double t[] = {0.0, 0.0045};
    clap_bursts(b, rng, t, 2, 0.0022, 0.018, 0.6);
    filter(b, {BQ::bandpass(950, 1.3), BQ::peak(1800, 2.0, 4.0)});
    add_room(b, 0.35, 0.28, 0.45, 5000);
}
void clap2(Buf& b, Rng& rng) {  // a few people clapping together
    for (int i = 0; i < 7; ++i) {
        const double t = i == 0 ? 0.0 : rng.range(0.0, 0.035);
        const double centre = rng.range(800, 2000);
        const double level = rng.range(0.5, 1.0);
        add_noise(b, rng, t, 0.008, level, 0.0003, 0.0025, {BQ::bandpass(centre, 1.4)});
    }
    add_noise(b, rng, 0.02, 0.1, 0.3, 0.003, 0.03, {BQ::bandpass(1300, 0.9)});
    add_room(b, 0.8, 0.5, 0.4, 4500);
}
void clap4(Buf& b, Rng& rng) {  // the classic machine clap
    const double t[] = {0.0, 0.0095, 0.0195, 0.031};
    clap_bursts(b, rng, t, 4, 0.0028, 0.075, 0.75);
    filter(b, {BQ::bandpass(1150, 1.1), BQ::peak(2600, 1.2, 3.0)});
    add_room(b, 0.3, 0.2, 0.1, 7000);
}
void clap5(Buf& b, Rng& rng) {  // tight and bright
    const double t[] = {0.0, 0.006, 0.012};
    clap_bursts(b, rng, t, 3, 0.0018, 0.032, 0.6);
    filter(b, {BQ::bandpass(2300, 0.9), BQ::highpass(900, 0.7)});
    add_room(b, 0.25, 0.15, 0.2, 9000);
}

// ---------------------------------------------------------------- cymbals and shakers

void hihat(Buf& b, Rng& rng) {  // closed
    Buf m = metal(b.size(), 1.7);
    envelope(m, 0.0002, 0.022);
    filter(m, {BQ::bandpass(9500, 0.9), BQ::highpass(7000, 0.7)});
    mix_into(b, m, 1.0);
    add_noise(b, rng, 0, 0.1, 0.35, 0.0002, 0.018, {BQ::highpass(7500, 0.7)});
}
void hish2(Buf& b, Rng& rng) {  // open, sizzling
    Buf m = metal(b.size(), 1.45);
    envelope(m, 0.0003, 0.16);
    filter(m, {BQ::bandpass(8000, 0.7), BQ::highpass(5500, 0.7)});
    mix_into(b, m, 1.0);
    add_noise(b, rng, 0, 0.6, 0.4, 0.0003, 0.14, {BQ::highpass(6000, 0.7), BQ::peak(11000, 1.0, 3)});
}
void ride(Buf& b, Rng& rng) {  // stick ping over a long wash
    const double bell[] = {412, 693, 1118, 1637, 2356, 3104, 4327, 5291};
    for (int i = 0; i < 8; ++i)
        add_mode(b, 0, bell[i], 0.5 / (1 + 0.2 * i), 0.9 / (1 + 0.25 * i), rng.uni() * 6.28);
    cymbal_modes(b, rng, 90, 2000, 12000, 0.5, 0.08);
    add_noise(b, rng, 0, 1.9, 0.12, 0.001, 0.35, {BQ::highpass(5000, 0.7)});
    click(b, rng, 0, 0.5, 0.003, 5000, 1.0);
    filter(b, {BQ::highpass(300, 0.7)});
}
void crash1(Buf& b, Rng& rng) {
    cymbal_modes(b, rng, 180, 300, 14000, 0.55, 0.06);
    add_noise(b, rng, 0, 2.4, 0.7, 0.002, 0.5, {BQ::highpass(3000, 0.7), BQ::peak(7000, 0.8, 4)});
    add_noise(b, rng, 0, 0.06, 0.8, 0.0003, 0.025, {BQ::highpass(1500, 0.7)});
    filter(b, {BQ::highpass(250, 0.7)});
}
void shik(Buf& b, Rng& rng) {  // metal-bead shaker: bright, ringing grains
    for (int i = 0; i < 160; ++i) {
        const double t = -0.07 * dm::log(1.0 - 0.97 * rng.uni());
        const double a = rng.range(0.2, 1.0) * dm::exp(-t / 0.12);
        const double phase = rng.uni() * 6.28;
        const double decay = rng.range(0.003, 0.008);
        const double f = rng.range(6500, 12500);
        add_mode(b, t, f, a * 0.25, decay, phase);
    }
    add_noise(b, rng, 0, 0.3, 0.25, 0.004, 0.07, {BQ::highpass(7000, 0.7)});
}
void shik1(Buf& b, Rng& rng) {  // egg shaker, one forward stroke
    grains(b, rng, 0.0, 220, 0.02, 1.0, 4200, 1.5);
    add_noise(b, rng, 0, 0.16, 0.35, 0.006, 0.035, {BQ::bandpass(5000, 0.8), BQ::highpass(2500, 0.7)});
    grains(b, rng, 0.075, 40, 0.012, 0.35, 3800, 1.5);
}

// ---------------------------------------------------------------- tambourines

void skin_tap(Buf& b, double t0, double f, double amp, double decay) {
    add_glide(b, t0, f * 1.06, f, 0.01, amp, decay, 0.0003);
    add_mode(b, t0, f * 1.594, amp * 0.5, decay * 0.6);
    add_mode(b, t0, f * 2.136, amp * 0.3, decay * 0.5);
}

void tamb1(Buf& b, Rng& rng) {  // riq jingles alone, one shake
    Jingles jg(rng, 10, 3000, 11000, 0.05);
    jg.hit(b, rng, 0.0, 1.0, 0.006);
    jg.hit(b, rng, 0.032, 0.45, 0.008);
    add_noise(b, rng, 0, 0.2, 0.25, 0.0005, 0.045, {BQ::bandpass(7000, 0.8)});
}
void tamb2(Buf& b, Rng& rng) {  // riq tak: edge of the skin with jingles
    Jingles jg(rng, 10, 2800, 10000, 0.06);
    skin_tap(b, 0, 520, 1.2, 0.035);
    click(b, rng, 0, 0.6, 0.003, 3500, 0.9);
    jg.hit(b, rng, 0.001, 0.8, 0.004);
    jg.hit(b, rng, 0.026, 0.3, 0.006);
}
void tamb3(Buf& b, Rng& rng) {  // tambourine struck by the palm: the bright accent
    Jingles jg(rng, 12, 3500, 13000, 0.07);
    skin_tap(b, 0, 190, 0.6, 0.04);
    jg.hit(b, rng, 0.0, 1.0, 0.005);
    jg.hit(b, rng, 0.035, 0.4, 0.008);
    jg.hit(b, rng, 0.07, 0.17, 0.01);
    add_noise(b, rng, 0, 0.45, 0.3, 0.0005, 0.1, {BQ::highpass(6000, 0.7)});
}
void tamb4(Buf& b, Rng& rng) {  // riq dom: low skin with a soft jingle answer
    Jingles jg(rng, 10, 2800, 10000, 0.06);
    add_glide(b, 0, 175, 150, 0.02, 1.0, 0.15, 0.0003);
    add_mode(b, 0, 240, 0.45, 0.08);
    add_mode(b, 0, 330, 0.3, 0.06);
    add_noise(b, rng, 0, 0.01, 0.3, 0.0003, 0.004, {BQ::lowpass(1200, 0.7)});
    jg.hit(b, rng, 0.002, 0.35, 0.006);
}
void tamb5(Buf& b, Rng& rng) {  // shaken roll
    Jingles jg(rng, 12, 3200, 12000, 0.05);
    for (int i = 0; i < 14; ++i) {
        const double t = i * 0.052 + (i ? rng.range(-0.006, 0.006) : 0.0);
        const double swell = 0.5 + 0.5 * dm::sin(dm::kPi * i / 13.0);
        jg.hit(b, rng, t, (i % 2 ? 0.55 : 0.9) * (i ? swell : 1.0), 0.007);
    }
    add_noise(b, rng, 0, 0.8, 0.12, 0.01, 0.4, {BQ::bandpass(7500, 0.8)});
}
void tamb6(Buf& b, Rng& rng) {  // fingertip on a couple of jingles
    Jingles jg(rng, 3, 4000, 12000, 0.035);
    jg.hit(b, rng, 0.0, 1.0, 0.002);
    add_noise(b, rng, 0, 0.003, 0.3, 0.0001, 0.001, {BQ::highpass(3000, 0.7)});
}
void tamb7(Buf& b, Rng& rng) {  // large frame drum with jingles, bass stroke
    Jingles jg(rng, 8, 2500, 9000, 0.07);
    membrane(b, 0, {92, 1.2, 0.03, 0.3, 0.35}, 1.0);
    add_noise(b, rng, 0, 0.012, 0.3, 0.0003, 0.005, {BQ::lowpass(900, 0.7)});
    jg.hit(b, rng, 0.003, 0.45, 0.01);
    jg.hit(b, rng, 0.05, 0.15, 0.01);
}

// ---------------------------------------------------------------- goblet and frame drums

void tak(Buf& b, Rng& rng, double t0, double amp, double pitch) {  // darbuka rim stroke
    const double f[] = {690, 1050, 1480, 2150, 3200};
    const double d[] = {0.045, 0.035, 0.028, 0.02, 0.012};
    const double a[] = {1.0, 0.8, 0.6, 0.45, 0.3};
    for (int i = 0; i < 5; ++i) add_mode(b, t0, f[i] * pitch, amp * a[i] * 0.6, d[i], rng.uni() * 6.28);
    add_glide(b, t0, 118 * pitch, 108 * pitch, 0.01, amp * 0.2, 0.05, 0.0003);
    click(b, rng, t0, amp * 0.8, 0.003, 4200, 0.9);
}

void drum1(Buf& b, Rng& rng) {  // darbuka dom: deep open centre stroke
    membrane(b, 0, {104, 1.4, 0.025, 0.24, 0.6}, 1.0);
    add_mode(b, 0, 70, 0.35, 0.12);  // the goblet's air
    add_noise(b, rng, 0, 0.008, 0.25, 0.0003, 0.003, {BQ::lowpass(1500, 0.7)});
}
void drum2(Buf& b, Rng& rng) { tak(b, rng, 0, 1.0, 1.0); }  // darbuka tak
void drum3(Buf& b, Rng& rng) {  // darbuka ka: the weaker hand, duller and muted
    const double f[] = {610, 930, 1320};
    for (int i = 0; i < 3; ++i) add_mode(b, 0, f[i], 0.6 / (1 + i), 0.03 / (1 + 0.4 * i));
    add_glide(b, 0, 125, 110, 0.01, 0.45, 0.05, 0.0003);
    click(b, rng, 0, 0.5, 0.004, 2200, 0.8);
    filter(b, {BQ::lowpass(3500, 0.7)});
}
void drum4(Buf& b, Rng& rng) {  // darbuka slap: closed, cracking
    add_noise(b, rng, 0, 0.03, 1.0, 0.0003, 0.01, {BQ::bandpass(1800, 0.7)});
    add_glide(b, 0, 140, 115, 0.01, 0.6, 0.02, 0.0003);
    add_mode(b, 0, 420, 0.4, 0.015);
    add_mode(b, 0, 780, 0.3, 0.012);
}
void drum5(Buf& b, Rng& rng) {  // frame drum edge stroke: thin skin, ringing
    const double f[] = {318, 507, 680, 742, 846, 1005};
    for (int i = 0; i < 6; ++i) add_mode(b, 0, f[i], 0.5 / (1 + 0.3 * i), 0.22 / (1 + 0.25 * i), rng.uni() * 6.28);
    click(b, rng, 0, 0.5, 0.003, 3000, 1.0);
}
void drum6(Buf& b, Rng& rng) {  // bass goblet drum: bigger, lower, longer bend
    membrane(b, 0, {82, 2.5, 0.05, 0.3, 0.45}, 1.0);
    add_mode(b, 0, 55, 0.3, 0.18);
    add_noise(b, rng, 0, 0.01, 0.2, 0.0003, 0.004, {BQ::lowpass(1000, 0.7)});
}
void drum7(Buf& b, Rng& rng) {  // a quick tak roll
    const double amps[] = {1.0, 0.55, 0.75, 0.5};
    for (int i = 0; i < 4; ++i) tak(b, rng, i * 0.055, amps[i], i % 2 ? 0.96 : 1.0);
}
void dom(Buf& b, Rng& rng) {  // frame drum bass stroke with snares buzzing under the skin
    membrane(b, 0, {70, 1.0, 0.03, 0.36, 0.4}, 1.0);
    add_noise(b, rng, 0, 0.012, 0.3, 0.0003, 0.005, {BQ::lowpass(600, 0.7)});
    Buf buzz(b.size(), 0.0);
    add_noise(buzz, rng, 0.004, 0.95, 1.0, 0.004, 0.14, {BQ::bandpass(2800, 0.8)});
    // The snares rattle with the skin's motion, so gate the noise with the fundamental.
    for (std::size_t n = 0; n < buzz.size(); ++n) {
        const double ph = dm::sin(dm::kTwoPi * 70.0 * static_cast<double>(n) / kRate);
        buzz[n] *= ph > 0.3 ? 1.0 : 0.15;
    }
    mix_into(b, buzz, 0.14);
}
void tik1(Buf& b, Rng& rng) {  // high rim tick
    add_mode(b, 0, 2900, 0.6, 0.012);
    add_mode(b, 0, 4100, 0.4, 0.008);
    add_mode(b, 0, 1750, 0.35, 0.015);
    add_noise(b, rng, 0, 0.002, 0.6, 0.0001, 0.0006, {BQ::highpass(3000, 0.7)});
}
void tik2(Buf& b, Rng& rng) {  // lower, woodier tick
    add_mode(b, 0, 1300, 0.6, 0.018);
    add_mode(b, 0, 2200, 0.4, 0.012);
    add_mode(b, 0, 3400, 0.25, 0.007);
    click(b, rng, 0, 0.5, 0.002, 2000, 1.0);
}

// Pitched hand drums: a harmonic head, ringing, with the skin's pitch bend.
void tab1(Buf& b, Rng& rng) {  // rim stroke: overtones ring, fundamental damped
    harmonic_drum(b, 0, 330 * dm::semitones(0.5), 330, 0.03, {0.35, 1.0, 0.8, 0.45, 0.3, 0.15},
                  {0.12, 0.35, 0.3, 0.2, 0.15, 0.1}, 1.0);
    click(b, rng, 0, 0.5, 0.003, 5000, 1.0);
}
void tab2(Buf& b, Rng& rng) {  // open tone: the fundamental sings
    harmonic_drum(b, 0, 330 * dm::semitones(0.4), 330, 0.05, {1.0, 0.3, 0.2, 0.1, 0.05, 0},
                  {0.5, 0.2, 0.15, 0.1, 0.08, 0}, 1.0);
    click(b, rng, 0, 0.25, 0.003, 2500, 1.0);
}
void tab3(Buf& b, Rng& rng) {  // long resonant stroke, lower
    harmonic_drum(b, 0, 294 * dm::semitones(0.3), 294, 0.06, {1.0, 0.5, 0.2, 0, 0, 0},
                  {0.7, 0.3, 0.2, 0, 0, 0}, 1.0);
    click(b, rng, 0, 0.15, 0.004, 1500, 1.0);
}
void tab4(Buf& b, Rng& rng) {  // closed stroke, short
    harmonic_drum(b, 0, 392 * dm::semitones(1.0), 392, 0.01, {1.0, 0.7, 0.5, 0.3, 0.2, 0.1},
                  {0.05, 0.04, 0.03, 0.025, 0.02, 0.015}, 1.0);
    click(b, rng, 0, 0.6, 0.003, 3500, 0.9);
}
void tab5(Buf& b, Rng& rng) {  // bass drum, pitch pushed up by the wrist after the hit
    harmonic_drum(b, 0, 85, 112, 0.12, {1.0, 0.4, 0.2, 0, 0, 0}, {0.4, 0.2, 0.1, 0, 0, 0}, 1.0);
    add_noise(b, rng, 0, 0.01, 0.2, 0.0003, 0.004, {BQ::lowpass(800, 0.7)});
}
void tab6(Buf& b, Rng& rng) {  // bass drum, flat slap
    harmonic_drum(b, 0, 120, 108, 0.01, {1.0, 0.5, 0.3, 0.1, 0, 0}, {0.04, 0.03, 0.02, 0.015, 0, 0}, 1.0);
    add_noise(b, rng, 0, 0.025, 0.7, 0.0003, 0.008, {BQ::lowpass(900, 0.7), BQ::highpass(150, 0.7)});
}
void tab7(Buf& b, Rng& rng) {  // both hands: bass glide under the ringing rim
    tab1(b, rng);
    harmonic_drum(b, 0, 88, 110, 0.1, {0.9, 0.35, 0.15, 0, 0, 0}, {0.45, 0.2, 0.1, 0, 0, 0}, 1.0);
}
void tab8(Buf& b, Rng& rng) {  // small high drum, sharp at the strike
    harmonic_drum(b, 0, 466, 440, 0.04, {1.0, 0.6, 0.35, 0.2, 0.1, 0.05},
                  {0.45, 0.25, 0.18, 0.12, 0.08, 0.06}, 1.0);
    click(b, rng, 0, 0.4, 0.002, 6000, 1.0);
}
void tab9(Buf& b, Rng& rng) {  // bass drum sliding down
    harmonic_drum(b, 0, 135, 90, 0.15, {1.0, 0.45, 0.2, 0.1, 0, 0}, {0.5, 0.25, 0.12, 0.08, 0, 0}, 1.0);
    add_noise(b, rng, 0, 0.01, 0.2, 0.0003, 0.004, {BQ::lowpass(1000, 0.7)});
}

// ---------------------------------------------------------------- wood, metal, effects

void nock1(Buf& b, Rng& rng) {  // wood block
    add_mode(b, 0, 1180, 0.8, 0.04);
    add_mode(b, 0, 2950, 0.3, 0.015);
    add_mode(b, 0, 4300, 0.15, 0.008);
    click(b, rng, 0, 0.4, 0.0015, 3000, 1.0);
}
void nock2(Buf& b, Rng& rng) {  // knuckle on a wooden table
    add_mode(b, 0, 212, 0.7, 0.03);
    add_mode(b, 0, 468, 0.5, 0.025);
    add_mode(b, 0, 893, 0.35, 0.018);
    add_mode(b, 0, 1507, 0.2, 0.01);
    add_noise(b, rng, 0, 0.004, 0.5, 0.0002, 0.0015, {BQ::lowpass(3000, 0.7)});
}

// Triangle: a bent steel rod, nearly harmonic partials stretched by stiffness; where it is
// struck decides which ones speak. Close pairs beat slowly, which makes it shimmer.
void triangle(Buf& b, Rng& rng, double f0, double stiff, double pos, double decay) {
    for (int k = 1; k <= 22; ++k) {
        const double f = f0 * k * std::sqrt(1.0 + stiff * k * k);
        if (f > 18000) break;
        const double a = std::fabs(dm::sin(dm::kPi * k * pos)) / std::sqrt(static_cast<double>(k));
        const double d = decay / (1.0 + 0.07 * k);
        add_mode(b, 0, f, a, d, rng.uni() * 6.28);
        add_mode(b, 0, f * 1.0012, a * 0.6, d, rng.uni() * 6.28);
    }
    add_noise(b, rng, 0, 0.001, 1.0, 0.0001, 0.0004, {BQ::highpass(4000, 0.7)});
}
void tr1(Buf& b, Rng& rng) { triangle(b, rng, 690, 0.0008, 0.17, 0.6); }
void tr2(Buf& b, Rng& rng) { triangle(b, rng, 935, 0.0013, 0.31, 0.45); }

void shot(Buf& b, Rng& rng) {
    add_noise(b, rng, 0, 0.003, 1.0, 0.0001, 0.0015, {BQ::highpass(200, 0.7)});
    add_noise(b, rng, 0, 0.12, 0.8, 0.0002, 0.035, {BQ::lowpass(1500, 0.7)});
    kick_body(b, 130, 48, 0.02, 0.06, 0.6);
    saturate(b, 3.0);
    add_room(b, 1.3, 0.7, 0.4, 3000);
}

void eff1(Buf& b, Rng& rng) {  // falling FM zap
    (void)rng;
    const double glide = dm::exp(-1.0 / (0.07 * kRate));
    const double index_fall = dm::exp(-1.0 / (0.08 * kRate));
    const double amp_fall = dm::exp(-1.0 / (0.12 * kRate));
    double excess = 2600 - 140, index = 3.0, amp = 1.0;
    double pc = 0, pm = 0, pc2 = 0;
    for (std::size_t n = 0; n < b.size(); ++n) {
        const double f = 140 + excess;
        const double mod = index * dm::sin(dm::kTwoPi * pm);
        b[n] += amp * (dm::sin(dm::kTwoPi * pc + mod) + 0.5 * dm::sin(dm::kTwoPi * pc2 + 0.5 * mod));
        pc += f / kRate;
        pc2 += f * 1.007 / kRate;
        pm += f * 1.41 / kRate;
        pc -= std::floor(pc);
        pc2 -= std::floor(pc2);
        pm -= std::floor(pm);
        excess *= glide;
        index = 0.3 + (index - 0.3) * index_fall;
        amp *= amp_fall;
    }
    filter(b, {BQ::lowpass(9000, 0.7)});
}

void bells(Buf& b, Rng& rng) {  // three-note rising chime, a major triad
    const double notes[] = {1046.5, 1318.5, 1568.0};
    const double ratio[] = {0.5, 1.0, 2.0, 2.76, 4.07, 5.4};
    const double amp[] = {0.12, 1.0, 0.3, 0.22, 0.1, 0.06};
    const double dec[] = {0.7, 0.5, 0.35, 0.25, 0.15, 0.1};
    for (int i = 0; i < 3; ++i)
        for (int k = 0; k < 6; ++k)
            add_mode(b, i * 0.13, notes[i] * ratio[k], amp[k] * (1.0 - 0.12 * i), dec[k], rng.uni() * 6.28);
}

// Each voice is named by the label it renders (the sound table's, "bells" for the chime):
// the render function bears that label, and VOICE makes the one name both. The rows stand
// in any order; the checks below join them to the assets by name. The sound-quality tests
// check each file's length and register by the same label.
#define VOICE(render, seconds, fade_out) Voice{#render, render, seconds, fade_out}
constexpr Voice kVoices[] = {
    VOICE(clap1, 0.30, 0.05),
    VOICE(clap2, 0.50, 0.08),
    VOICE(drum1, 0.80, 0.12),
    VOICE(drum2, 0.30, 0.05),
    VOICE(drum3, 0.22, 0.04),
    VOICE(drum4, 0.22, 0.04),
    VOICE(drum5, 0.60, 0.10),
    VOICE(drum6, 0.95, 0.15),
    VOICE(drum7, 0.45, 0.06),
    VOICE(nock1, 0.16, 0.03),
    VOICE(nock2, 0.18, 0.03),
    VOICE(shik1, 0.20, 0.04),
    VOICE(tab1, 0.90, 0.15),
    VOICE(tab2, 1.00, 0.18),
    VOICE(tab3, 1.20, 0.2),
    VOICE(tab4, 0.22, 0.04),
    VOICE(tab5, 1.00, 0.18),
    VOICE(tab6, 0.22, 0.04),
    VOICE(tab7, 1.00, 0.18),
    VOICE(tab8, 1.00, 0.18),
    VOICE(tab9, 1.10, 0.2),
    VOICE(tamb1, 0.28, 0.05),
    VOICE(tamb2, 0.32, 0.05),
    VOICE(tamb3, 0.45, 0.08),
    VOICE(tamb4, 0.55, 0.1),
    VOICE(tamb5, 0.95, 0.12),
    VOICE(tamb6, 0.18, 0.03),
    VOICE(tamb7, 0.80, 0.12),
    VOICE(tr1, 2.40, 0.4),
    VOICE(tr2, 1.90, 0.35),
    VOICE(clap4, 0.45, 0.07),
    VOICE(clap5, 0.25, 0.04),
    VOICE(crash1, 2.50, 0.4),
    VOICE(dom, 1.00, 0.15),
    VOICE(eff1, 0.50, 0.08),
    VOICE(hihat, 0.12, 0.03),
    VOICE(hish2, 0.65, 0.12),
    VOICE(kick1, 0.55, 0.08),
    VOICE(kick2, 0.25, 0.04),
    VOICE(kick3, 1.30, 0.2),
    VOICE(kick4, 0.45, 0.07),
    VOICE(kick5, 0.60, 0.1),
    VOICE(kick6, 0.50, 0.08),
    VOICE(kick7, 0.70, 0.1),
    VOICE(ride, 2.00, 0.35),
    VOICE(shik, 0.32, 0.06),
    VOICE(shot, 0.80, 0.15),
    VOICE(snare, 0.40, 0.07),
    VOICE(tik1, 0.10, 0.02),
    VOICE(tik2, 0.12, 0.02),
    VOICE(bells, 2.00, 0.4),
};
#undef VOICE

constexpr std::string_view asset_label(int asset) {
    return asset == kBellsIndex ? sb::asset_name(asset) : sb::kSoundTable[static_cast<std::size_t>(asset)].label;
}

// The row of the voice named `label`, or -1; -2 if two rows bear the name.
constexpr int voice_row(std::string_view label) {
    int found = -1;
    for (int r = 0; r < static_cast<int>(std::size(kVoices)); ++r)
        if (kVoices[r].label == label) found = found == -1 ? r : -2;
    return found;
}

constexpr bool every_asset_has_one_voice() {
    for (int i = 0; i < kVoiceCount; ++i)
        if (voice_row(asset_label(i)) < 0) return false;
    return true;
}

static_assert(std::size(kVoices) == kVoiceCount, "one voice per asset, no spare voices");
static_assert(every_asset_has_one_voice(), "every asset's label names exactly one voice");

}  // namespace

const Voice& voice(int index) { return kVoices[voice_row(asset_label(index))]; }

std::string_view label(int index) { return asset_label(index); }

std::string file_name(int index) { return std::string(sb::asset_name(index)) + ".wav"; }

Buf render_voice(int index) {
    const Voice& v = voice(index);
    Buf b(samples_for(v.seconds), 0.0);
    // Each voice has its own fixed seed, so editing one never changes another.
    Rng rng(0x5EED0000ull + static_cast<std::uint64_t>(index) * 7919ull);
    v.render(b, rng);
    master(b, v.fade_out);
    return b;
}

}  // namespace sg
