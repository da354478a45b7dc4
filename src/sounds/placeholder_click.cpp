#include "sounds/placeholder_click.hpp"

#include <cmath>

namespace sb {

std::vector<float> placeholder_click(int asset, int sample_rate) {
    const double freq = 220.0 * std::pow(2.0, (asset % 25) / 12.0);
    const size_t n = static_cast<size_t>(sample_rate) * 40 / 1000;
    std::vector<float> out(n);
    const double tau = 0.008 * sample_rate;
    for (size_t i = 0; i < n; ++i) {
        const double t = static_cast<double>(i);
        // A cosine starts at its peak: the first sample is the loudest.
        const double fade = i + 64 > n ? static_cast<double>(n - i) / 64.0 : 1.0;
        out[i] = static_cast<float>(0.8 * std::cos(2 * M_PI * freq * t / sample_rate) * std::exp(-t / tau) * fade);
    }
    return out;
}

}  // namespace sb
