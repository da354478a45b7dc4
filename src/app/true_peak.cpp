#include "app/true_peak.hpp"

#include <algorithm>
#include <array>
#include <cmath>

namespace sb {
namespace {

constexpr int kTaps = 2 * TruePeakMeter::kHalf;
constexpr int kPhases = 3;  // a quarter, a half and three quarters of the way

double bessel_i0(double x) {
    double sum = 1, term = 1;
    for (int k = 1; k < 50; ++k) {
        term *= (x / (2 * k)) * (x / (2 * k));
        sum += term;
        if (term < sum * 1e-17) break;
    }
    return sum;
}

struct Filter {
    // taps[p][j]: the weight of history sample j for the point (p + 1) / 4 past the
    // sample kHalf - 1 of the history.
    std::array<std::array<float, kTaps>, kPhases> taps{};
    float gain_bound = 0;  // the largest sum of |weights|: |point| <= bound x max |sample|
};

const Filter& filter() {
    static const Filter f = [] {
        Filter out;
        constexpr double kBeta = 6;
        for (int p = 0; p < kPhases; ++p) {
            double abs_sum = 0;
            for (int j = 0; j < kTaps; ++j) {
                const double t = (j - (TruePeakMeter::kHalf - 1)) - (p + 1) / 4.0;  // sample time - point time
                const double sinc = std::sin(M_PI * t) / (M_PI * t);
                const double r = t / TruePeakMeter::kHalf;
                const double w = std::fabs(r) < 1 ? bessel_i0(kBeta * std::sqrt(1 - r * r)) / bessel_i0(kBeta) : 0;
                out.taps[static_cast<size_t>(p)][static_cast<size_t>(j)] = static_cast<float>(sinc * w);
                abs_sum += std::fabs(sinc * w);
            }
            out.gain_bound = std::max(out.gain_bound, static_cast<float>(abs_sum));
        }
        return out;
    }();
    return f;
}

}  // namespace

TruePeakMeter::TruePeakMeter(int channels)
    : channels_(channels), history_(static_cast<size_t>(channels), std::vector<float>(kTaps - 1, 0.0f)) {}

void TruePeakMeter::add(const float* interleaved, std::size_t frames) {
    const Filter& f = filter();
    const auto ch = static_cast<std::size_t>(channels_);
    constexpr std::size_t kKeep = kTaps - 1;  // what a point needs from before the block
    for (std::size_t c = 0; c < ch; ++c) {
        // The kept samples, then the block's, one channel.
        std::vector<float>& buf = work_;
        buf.assign(history_[c].begin(), history_[c].end());
        for (std::size_t i = 0; i < frames; ++i) buf.push_back(interleaved[i * ch + c]);
        // The largest magnitude of each run of kHalf samples: a point's taps span at most
        // three runs, which bounds it cheaply.
        std::vector<float>& runs = runs_;
        runs.assign(buf.size() / kHalf + 1, 0.0f);
        for (std::size_t i = 0; i < buf.size(); ++i) {
            const float a = std::fabs(buf[i]);
            runs[i / kHalf] = std::max(runs[i / kHalf], a);
            if (i >= kKeep) peak_ = std::max(peak_, static_cast<double>(a));
        }
        // Point i lies between buf[i + kHalf - 1] and buf[i + kHalf], each new sample
        // completing one more.
        for (std::size_t i = 0; i + kTaps <= buf.size(); ++i) {
            const std::size_t r0 = i / kHalf, r1 = (i + kTaps - 1) / kHalf;
            float most = 0;
            for (std::size_t r = r0; r <= r1; ++r) most = std::max(most, runs[r]);
            // Nothing here can beat what is known already.
            if (static_cast<double>(most * f.gain_bound) <= peak_) continue;
            const float* w = buf.data() + i;
            for (const auto& taps : f.taps) {
                float v = 0;
                for (int j = 0; j < kTaps; ++j) v += taps[static_cast<size_t>(j)] * w[j];
                peak_ = std::max(peak_, static_cast<double>(std::fabs(v)));
            }
        }
        history_[c].assign(buf.end() - static_cast<std::ptrdiff_t>(kKeep), buf.end());
    }
}

double TruePeakMeter::peak() const {
    // The points between the last samples and the silence after them.
    TruePeakMeter rest = *this;
    const std::vector<float> zeros(static_cast<size_t>(kHalf * channels_), 0.0f);
    rest.add(zeros.data(), kHalf);
    return rest.peak_;
}

double TruePeakMeter::peak_db() const { return 20 * std::log10(peak()); }

}  // namespace sb
