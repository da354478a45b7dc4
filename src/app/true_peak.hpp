// true_peak.hpp: the true peak of interleaved audio, the largest magnitude the signal
// reaches between its samples too, as a player's reconstruction (and a lossy decoder)
// sees it. Estimated by interpolating three points between every two samples (4x
// oversampling) with a Kaiser-windowed sinc, streamed block by block.
// Limits: the interpolation is only evaluated where a bound from the nearby samples says
// it could beat the peak found so far, so silence and quiet passages cost almost nothing;
// the estimate may read a few hundredths of a dB low, as 4x oversampling does.
#pragma once

#include <cstddef>
#include <vector>

namespace sb {

class TruePeakMeter {
public:
    explicit TruePeakMeter(int channels);
    void add(const float* interleaved, std::size_t frames);
    // The largest magnitude so far, sample peaks included (0 for silence); the samples at
    // the end of the stream are followed by silence.
    double peak() const;
    // The same in dB relative to full scale, dBTP (-inf for silence).
    double peak_db() const;

    static constexpr int kHalf = 8;  // taps on each side of an interpolated point
private:
    int channels_;
    std::vector<std::vector<float>> history_;  // per channel, the last 2 x kHalf - 1 samples, oldest first
    std::vector<float> work_, runs_;
    double peak_ = 0;
};

}  // namespace sb
