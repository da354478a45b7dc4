#include "sounds/resample.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numeric>

namespace sb {

namespace {

constexpr int kZeroCrossings = 32;
constexpr double kCutoff = 0.94;        // of the lower Nyquist frequency
constexpr double kBeta = 10.0;          // Kaiser shape: the stop band 100 dB down
constexpr double kStepsPerCrossing = 512;  // phases when the exact ones are too many
constexpr double kPi = 3.14159265358979323846;

double bessel_i0(double x) {
    double sum = 1.0, term = 1.0;
    for (int k = 1; k < 60; ++k) {
        term *= (x / (2.0 * k)) * (x / (2.0 * k));
        sum += term;
        if (term < sum * 1e-17) break;
    }
    return sum;
}

// The windowed sinc at u zero crossings from its centre.
double kernel(double u) {
    const double r = u / kZeroCrossings;
    if (r <= -1.0 || r >= 1.0) return 0.0;
    const double sinc = u == 0.0 ? 1.0 : std::sin(kPi * u) / (kPi * u);
    return sinc * bessel_i0(kBeta * std::sqrt(1.0 - r * r)) / bessel_i0(kBeta);
}

// n taps around output n, written as a dot product of taps against input samples;
// four sums in flight so the loop does not wait on one adder.
float dot(const float* taps, const float* x, std::size_t n) {
    float a0 = 0, a1 = 0, a2 = 0, a3 = 0;
    std::size_t i = 0;
    for (; i + 4 <= n; i += 4) {
        a0 += taps[i] * x[i];
        a1 += taps[i + 1] * x[i + 1];
        a2 += taps[i + 2] * x[i + 2];
        a3 += taps[i + 3] * x[i + 3];
    }
    for (; i < n; ++i) a0 += taps[i] * x[i];
    return (a0 + a1) + (a2 + a3);
}

}  // namespace

Resampler::Resampler(int from_rate, int to_rate) : from_(from_rate), to_(to_rate) {
    if (from_ <= 0 || to_ <= 0 || from_ == to_) return;
    const long long g = std::gcd(static_cast<long long>(from_), static_cast<long long>(to_));
    up_ = to_ / g;
    down_ = from_ / g;
    // Cut-off in zero crossings per input sample.
    const double fc = kCutoff * std::min(1.0, static_cast<double>(to_) / from_);
    half_ = static_cast<std::size_t>(std::ceil(kZeroCrossings / fc));
    taps_ = 2 * half_;
    const auto blended = static_cast<std::size_t>(std::max(16.0, std::ceil(kStepsPerCrossing * fc)));
    exact_ = up_ <= static_cast<long long>(blended);
    const std::size_t steps = exact_ ? static_cast<std::size_t>(up_) : blended;
    phases_ = exact_ ? steps : steps + 1;  // a blended table also holds the next sample's phase 0
    table_.resize(phases_ * taps_);
    std::vector<double> row(taps_);
    for (std::size_t p = 0; p < phases_; ++p) {
        // Output at input time base + d takes taps for inputs base - half + 1 .. base + half.
        const double d = static_cast<double>(p) / static_cast<double>(steps);
        double sum = 0;
        for (std::size_t j = 0; j < taps_; ++j) {
            const double x = static_cast<double>(j) - static_cast<double>(half_) + 1.0 - d;
            row[j] = kernel(x * fc);
            sum += row[j];
        }
        for (std::size_t j = 0; j < taps_; ++j) table_[p * taps_ + j] = static_cast<float>(row[j] / sum);
    }
}

std::vector<float> Resampler::run(const std::vector<float>& in) const {
    if (from_ <= 0 || to_ <= 0 || from_ == to_ || in.empty()) return in;
    const auto out_len = static_cast<std::size_t>(
        std::llround(static_cast<double>(in.size()) * to_ / from_));
    std::vector<float> out(out_len);
    // The input, with silence around it, so every output reads whole rows.
    std::vector<float> padded(in.size() + 2 * taps_, 0.0f);
    std::copy(in.begin(), in.end(), padded.begin() + static_cast<std::ptrdiff_t>(taps_));
    const std::size_t steps = exact_ ? phases_ : phases_ - 1;
    for (std::size_t m = 0; m < out_len; ++m) {
        // Input time m * down / up, kept as integers so nothing drifts over a long sound.
        const auto num = static_cast<std::int64_t>(m) * down_;
        const auto base = static_cast<std::size_t>(num / up_);
        const auto rem = static_cast<std::size_t>(num % up_);
        const float* x = padded.data() + taps_ + base + 1 - half_;
        if (exact_) {
            out[m] = dot(&table_[rem * taps_], x, taps_);
            continue;
        }
        const double pos = static_cast<double>(rem) * static_cast<double>(steps) / static_cast<double>(up_);
        const auto r = static_cast<std::size_t>(pos);
        const auto a = static_cast<float>(pos - static_cast<double>(r));
        const float y0 = dot(&table_[r * taps_], x, taps_);
        const float y1 = dot(&table_[(r + 1) * taps_], x, taps_);
        out[m] = y0 + a * (y1 - y0);
    }
    return out;
}

std::vector<float> resample(const std::vector<float>& in, int from_rate, int to_rate) {
    if (from_rate == to_rate || in.empty()) return in;
    return Resampler(from_rate, to_rate).run(in);
}

}  // namespace sb
