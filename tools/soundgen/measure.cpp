/*
 * Measures sounds in two ways: how loud the loudest short stretch is, and how the energy spreads
 * over time and frequency. Loudness runs the samples through two weighting filters and takes the
 * highest windowed mean square. A fingerprint holds band levels per frame relative to its own
 * loudest cell, and spectral_distance compares two of them cell by cell, so both should come from
 * the same sample rate.
 */
#include "measure.hpp"

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstddef>

#include "dmath.hpp"

namespace sg {

namespace {

// The coefficients come first and have no defaults, so the functions below can fill them by brace
// list and leave the delay state at zero.
struct Iir2 {
    double b0, b1, b2, a1, a2;
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    double run(double x) {
        const double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        return y;
    }
};

// Shelf and high-pass of the K-weighting, re-derived for any sample rate from their
// analogue prototypes (Vh, Vb precomputed from the 4 dB shelf gain).
Iir2 k_shelf(int rate) {
    const double Q = 0.7071752369554196, Vh = 1.5848647011308556, Vb = 1.2587209302325617;
    // The tangent pre-warps the corner frequency, so that the bilinear transform puts it in the
    // right place at any rate.
    const double K = dm::tan(dm::kPi * 1681.974450955533 / rate);
    const double a0 = 1 + K / Q + K * K;
    return {(Vh + Vb * K / Q + K * K) / a0, 2 * (K * K - Vh) / a0, (Vh - Vb * K / Q + K * K) / a0,
            2 * (K * K - 1) / a0, (1 - K / Q + K * K) / a0};
}
Iir2 k_highpass(int rate) {
    const double Q = 0.5003270373238773;
    const double K = dm::tan(dm::kPi * 38.13547087602444 / rate);
    const double a0 = 1 + K / Q + K * K;
    // The numerator is not divided by a0, so the passband gain equals a0, about 1.005 at 48 kHz.
    return {1, -2, 1, 2 * (K * K - 1) / a0, (1 - K / Q + K * K) / a0};
}

// In-place radix-2 transform, unscaled. The length must be a power of two, because both the
// reordering and the doubling passes depend on it.
void fft(std::vector<std::complex<double>>& a) {
    const std::size_t n = a.size();
    // j counts in bit-reversed order: for n = 8 it goes 4, 2, 6 as i goes 1, 2, 3. Swapping when i
    // < j moves each pair once; without that test a second swap would undo the first.
    for (std::size_t i = 1, j = 0; i < n; ++i) {
        std::size_t bit = n >> 1;
        for (; j & bit; bit >>= 1) j ^= bit;
        j ^= bit;
        if (i < j) std::swap(a[i], a[j]);
    }
    for (std::size_t len = 2; len <= n; len <<= 1) {
        const double ang = -dm::kTwoPi / static_cast<double>(len);
        for (std::size_t i = 0; i < n; i += len) {
            for (std::size_t k = 0; k < len / 2; ++k) {
                // Each factor is computed directly rather than by repeated multiplication, so
                // rounding errors do not build up along k.
                const std::complex<double> w(dm::cos(ang * static_cast<double>(k)),
                                             dm::sin(ang * static_cast<double>(k)));
                const std::complex<double> u = a[i + k], v = a[i + k + len / 2] * w;
                a[i + k] = u + v;
                a[i + k + len / 2] = u - v;
            }
        }
    }
}

}  // namespace

double loudness_ms(const std::vector<double>& x, int rate) {
    Iir2 shelf = k_shelf(rate), hp = k_highpass(rate);
    std::vector<double> sq(x.size());
    for (std::size_t n = 0; n < x.size(); ++n) {
        const double y = hp.run(shelf.run(x[n]));
        sq[n] = y * y;
    }
    // 50 ms windows starting every 5 ms: 2400 and 240 samples at 48 kHz. The rate must be at least
    // 200, or the hop would be 0 and the loop would not advance.
    const std::size_t win = static_cast<std::size_t>(rate / 20);
    const std::size_t hop = static_cast<std::size_t>(rate / 200);
    double best = 0;
    // Windows run past the end into silence, so a sound shorter than 50 ms is averaged
    // over the full window like any other.
    for (std::size_t s = 0; s < sq.size(); s += hop) {
        double sum = 0;
        for (std::size_t n = s; n < s + win && n < sq.size(); ++n) sum += sq[n];
        best = std::max(best, sum / static_cast<double>(win));
    }
    return best;
}

double loudness_db(const std::vector<double>& x, int rate) {
    // The factor is 10, not 20, because the value is already a power. Silent or empty input is
    // held at -200 dB instead of minus infinity.
    return 10.0 * std::log10(std::max(loudness_ms(x, rate), 1e-20));
}

Fingerprint fingerprint(const std::vector<double>& x, int rate) {
    constexpr std::size_t kN = 2048, kHop = 512;
    constexpr int kBands = 40;
    constexpr double kLo = 30.0, kHi = 18000.0, kFloorDb = -60.0;
    Fingerprint fp;
    fp.bands = kBands;
    // Every fingerprint covers 1.5 s whatever the sound's length, giving 140 frames at 48 kHz.
    // Shorter sounds are padded with zeros and later samples are ignored.
    const std::size_t span = static_cast<std::size_t>(1.5 * rate);
    fp.frames = static_cast<int>(span / kHop);
    fp.cells.assign(static_cast<std::size_t>(fp.frames) * kBands, 0.0);

    std::vector<double> window(kN);
    for (std::size_t i = 0; i < kN; ++i)
        window[i] = 0.5 - 0.5 * dm::cos(dm::kTwoPi * static_cast<double>(i) / kN);
    std::vector<int> band_of(kN / 2, -1);
    for (std::size_t k = 1; k < kN / 2; ++k) {
        const double f = static_cast<double>(k) * rate / kN;
        if (f < kLo || f >= kHi) continue;
        // Bands are equally wide in log frequency. At 48 kHz, bin 43 is about 1008 Hz and falls in
        // band 21. Low bins are sparse: bins 2 and 3 land in bands 2 and 5, so bands 3 and 4 stay
        // empty.
        band_of[k] = static_cast<int>(kBands * std::log(f / kLo) / std::log(kHi / kLo));
    }
    std::vector<std::complex<double>> buf(kN);
    // Starts above zero so that a silent sound does not divide by zero below.
    double top = 1e-30;
    for (int fr = 0; fr < fp.frames; ++fr) {
        // Frames are centred on their hop so the very first transient lands in frame 0.
        const long start = static_cast<long>(fr) * static_cast<long>(kHop) - static_cast<long>(kN / 2);
        for (std::size_t i = 0; i < kN; ++i) {
            const long n = start + static_cast<long>(i);
            const double v = (n >= 0 && static_cast<std::size_t>(n) < x.size()) ? x[static_cast<std::size_t>(n)] : 0.0;
            buf[i] = {v * window[i], 0.0};
        }
        fft(buf);
        double* row = &fp.cells[static_cast<std::size_t>(fr) * kBands];
        for (std::size_t k = 1; k < kN / 2; ++k)
            if (band_of[k] >= 0) row[band_of[k]] += std::norm(buf[k]);
        for (int b = 0; b < kBands; ++b) top = std::max(top, row[b]);
    }
    // Dividing by the loudest cell takes out overall volume, so the same sound at another gain
    // gives practically the same fingerprint.
    for (double& c : fp.cells) c = std::max(kFloorDb, 10.0 * std::log10(c / top + 1e-30));
    return fp;
}

double spectral_distance(const Fingerprint& a, const Fingerprint& b) {
    constexpr double kFloorDb = -60.0;
    double sum = 0;
    std::size_t count = 0;
    for (std::size_t i = 0; i < a.cells.size() && i < b.cells.size(); ++i) {
        // Cells at the floor in both sounds are skipped, or shared silence would pull the mean
        // down. This floor must equal the one in fingerprint. For cells -20, -60, -60 against -26,
        // -60, -50 the result is (6 + 10) / 2 = 8 dB.
        if (a.cells[i] <= kFloorDb && b.cells[i] <= kFloorDb) continue;
        sum += std::fabs(a.cells[i] - b.cells[i]);
        ++count;
    }
    return count ? sum / static_cast<double>(count) : 0.0;
}

}  // namespace sg
