#include "master.hpp"

#include <algorithm>
#include <cmath>
#include <deque>

#include "measure.hpp"

namespace sg {

namespace {

constexpr double kTargetDb = -11.0;   // loudness every voice is brought to
constexpr double kCeilingDb = -1.0;   // peaks above this are limited
constexpr double kFloorDb = -2.5;     // peaks below this are raised to it
constexpr double kFadeIn = 0.0004;    // short enough to keep the transient

double peak(const Buf& b) {
    double p = 0;
    for (double v : b) p = std::max(p, std::fabs(v));
    return p;
}

// Raised-cosine fades; the first and last samples become exactly zero.
void fades(Buf& b, double fade_out) {
    const std::size_t n = b.size();
    const std::size_t fi = std::min(n / 2, samples_for(kFadeIn));
    const std::size_t fo = std::min(n / 2, samples_for(fade_out));
    for (std::size_t i = 0; i < fi; ++i)
        b[i] *= 0.5 - 0.5 * dm::cos(dm::kPi * static_cast<double>(i) / static_cast<double>(fi));
    for (std::size_t i = 0; i < fo; ++i)
        b[n - 1 - i] *= 0.5 - 0.5 * dm::cos(dm::kPi * static_cast<double>(i) / static_cast<double>(fo));
}

// Subtracts the mean with a Hann-shaped correction (so the ends stay at zero): a bump far
// below audibility that leaves the sum of the samples at zero.
void remove_dc(Buf& b) {
    const std::size_t n = b.size();
    if (n < 3) return;
    double sum = 0, wsum = 0;
    Buf w(n);
    for (std::size_t i = 0; i < n; ++i) {
        w[i] = 0.5 - 0.5 * dm::cos(dm::kTwoPi * static_cast<double>(i) / static_cast<double>(n - 1));
        sum += b[i];
        wsum += w[i];
    }
    const double k = sum / wsum;
    for (std::size_t i = 0; i < n; ++i) b[i] -= k * w[i];
}

}  // namespace

void limit(Buf& b, double ceiling, double window_s) {
    const std::size_t n = b.size();
    const std::size_t w = std::max<std::size_t>(1, samples_for(window_s));
    Buf need(n);
    for (std::size_t i = 0; i < n; ++i) {
        const double a = std::fabs(b[i]);
        need[i] = a > ceiling ? ceiling / a : 1.0;
    }
    // Running minimum over [i-w, i+w] with a monotonic deque.
    Buf mn(n);
    std::deque<std::size_t> q;
    std::size_t next = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const std::size_t hi = std::min(n - 1, i + w);
        for (; next <= hi; ++next) {
            while (!q.empty() && need[q.back()] >= need[next]) q.pop_back();
            q.push_back(next);
        }
        while (q.front() + w < i) q.pop_front();
        mn[i] = need[q.front()];
    }
    // Averaging the minimum over at most w either side never exceeds the need at the centre.
    Buf prefix(n + 1, 0.0);
    for (std::size_t i = 0; i < n; ++i) prefix[i + 1] = prefix[i] + mn[i];
    for (std::size_t i = 0; i < n; ++i) {
        const std::size_t lo = i >= w ? i - w : 0, hi = std::min(n - 1, i + w);
        const double g = (prefix[hi + 1] - prefix[lo]) / static_cast<double>(hi + 1 - lo);
        b[i] *= std::min(g, need[i]);
    }
}

MasterResult master(Buf& b, double fade_out) {
    MasterResult r;
    if (b.empty()) return r;
    Biquad::highpass(22.0, 0.7071).process(b);
    fades(b, fade_out);

    const double target = dm::db(kTargetDb) * dm::db(kTargetDb);
    const double ceiling = dm::db(kCeilingDb), floor = dm::db(kFloorDb);
    const double p0 = peak(b);
    if (p0 <= 0) return r;
    scale(b, 1.0 / p0);
    double limited = 1.0;
    // Level to target, limit what pokes out; a few rounds settle both.
    for (int round = 0; round < 6; ++round) {
        const double l = loudness_ms(b, kRate);
        scale(b, std::sqrt(target / l));
        const double p = peak(b);
        if (p <= ceiling) break;
        limited *= ceiling / p;
        limit(b, ceiling, 0.002);
    }
    const double p = peak(b);
    if (p > ceiling) scale(b, ceiling / p);
    if (p < floor) scale(b, floor / p);
    remove_dc(b);
    r.limited_db = -20.0 * std::log10(limited);
    return r;
}

}  // namespace sg
