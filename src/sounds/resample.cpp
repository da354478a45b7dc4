#include "resample.hpp"

#include <cmath>
#include <cstddef>
#include <cstdint>

namespace sb {

namespace {

constexpr int kZeroCrossings = 24;
constexpr int kTableSteps = 512;  // kernel samples per zero crossing, linearly interpolated
constexpr double kBeta = 8.6;     // Kaiser shape: ~ -80 dB stop band
constexpr double kPi = 3.14159265358979323846;

double bessel_i0(double x) {
    double sum = 1.0, term = 1.0;
    for (int k = 1; k < 40; ++k) {
        term *= (x / (2.0 * k)) * (x / (2.0 * k));
        sum += term;
    }
    return sum;
}

// Windowed sinc against distance in zero crossings, [0, kZeroCrossings].
const std::vector<double>& kernel_table() {
    static const std::vector<double> table = [] {
        std::vector<double> t(kZeroCrossings * kTableSteps + 2, 0.0);
        const double norm = bessel_i0(kBeta);
        for (int i = 0; i <= kZeroCrossings * kTableSteps; ++i) {
            const double u = static_cast<double>(i) / kTableSteps;
            const double sinc = i == 0 ? 1.0 : std::sin(kPi * u) / (kPi * u);
            const double r = u / kZeroCrossings;
            t[static_cast<std::size_t>(i)] = sinc * bessel_i0(kBeta * std::sqrt(1.0 - r * r)) / norm;
        }
        return t;
    }();
    return table;
}

}  // namespace

std::vector<float> resample(const std::vector<float>& in, int from_rate, int to_rate) {
    if (from_rate == to_rate || in.empty() || from_rate <= 0 || to_rate <= 0) return in;
    const std::vector<double>& table = kernel_table();
    const double step = static_cast<double>(from_rate) / to_rate;  // input samples per output
    const double fc = 0.94 * (to_rate < from_rate ? static_cast<double>(to_rate) / from_rate : 1.0);
    const double support = kZeroCrossings / fc;  // in input samples
    const auto out_len = static_cast<std::size_t>(
        std::llround(static_cast<double>(in.size()) * to_rate / from_rate));
    const auto n_in = static_cast<std::int64_t>(in.size());
    std::vector<float> out(out_len);
    for (std::size_t m = 0; m < out_len; ++m) {
        const double t = static_cast<double>(m) * step;
        const auto lo = static_cast<std::int64_t>(std::ceil(t - support));
        const auto hi = static_cast<std::int64_t>(std::floor(t + support));
        double acc = 0.0;
        for (std::int64_t k = lo < 0 ? 0 : lo; k <= hi && k < n_in; ++k) {
            const double pos = std::fabs(t - static_cast<double>(k)) * fc * kTableSteps;
            const auto i = static_cast<std::size_t>(pos);
            if (i >= static_cast<std::size_t>(kZeroCrossings * kTableSteps)) continue;
            const double frac = pos - static_cast<double>(i);
            const double h = table[i] + (table[i + 1] - table[i]) * frac;
            acc += h * in[static_cast<std::size_t>(k)];
        }
        out[m] = static_cast<float>(acc * fc);
    }
    return out;
}

}  // namespace sb
