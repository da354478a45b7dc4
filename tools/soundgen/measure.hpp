// measure.hpp: how loud a percussion sound is perceived and how different two sounds are.
// The generator balances levels with loudness_ms(); the tests check the written files with
// the same yardsticks.
#pragma once

#include <vector>

namespace sg {

// Loudness as mean square: the signal is K-weighted (the broadcast loudness pre-filter:
// a high shelf of +4 dB above ~1.7 kHz and a 38 Hz high-pass, so sub-bass counts less and
// presence more), then the loudest 50 ms window (5 ms hop) is taken. 50 ms is roughly the
// ear's integration time for short hits, so a 20 ms tick reads quieter than a held tone of
// the same peak, as it sounds.
double loudness_ms(const std::vector<double>& x, int rate);
double loudness_db(const std::vector<double>& x, int rate);  // 10 log10 of the above

// A time-frequency fingerprint: log energy in 40 log-spaced bands (30 Hz .. 18 kHz) for
// 2048-sample frames hopped by 512 (43 ms and 11 ms at 48 kHz), over the first 1.5 s, in
// dB relative to the sound's loudest cell and floored at -60 dB. The grid is in samples,
// so fingerprints compare only at one rate.
struct Fingerprint {
    int frames = 0;
    int bands = 0;
    std::vector<double> cells;  // frames * bands
};
Fingerprint fingerprint(const std::vector<double>& x, int rate);

// Mean absolute dB difference over the cells where either sound is above its floor.
// Level-independent; 0 for identical sounds, a few dB for a re-pitched copy, and well
// above that for sounds a listener would call different.
double spectral_distance(const Fingerprint& a, const Fingerprint& b);

}  // namespace sg
