// Quality checks on the sound bank exactly as the build wrote it to disk.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <unistd.h>

#include "measure.hpp"
#include "voices.hpp"

namespace {

namespace fs = std::filesystem;

// Samples are interleaved when there is more than one channel. A default-constructed Wav, with
// zero rate and no samples, is how read_wav reports a file it could not open.
struct Wav {
    int rate = 0, channels = 0, format = 0;
    std::vector<double> x;
};

// Failure is not reported here: the empty result travels on to the tests, whose own checks then
// fail under the file's name.
Wav read_wav(const fs::path& path) {
    Wav w;
    SF_INFO info{};
    SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
    if (!f) return w;
    w.rate = info.samplerate;
    w.channels = info.channels;
    w.format = info.format;
    // libsndfile counts frames, one sample per channel, while sf_read_double takes a count of
    // single samples, hence the product. It scales 16-bit data to the range -1 to 1, which the
    // absolute thresholds below rely on.
    w.x.resize(static_cast<std::size_t>(info.frames * info.channels));
    sf_read_double(f, w.x.data(), static_cast<sf_count_t>(w.x.size()));
    sf_close(f);
    return w;
}

// The files are read once, on the first call, and every test shares the result, so references into
// it stay valid for the whole run. A file that fails to load still takes its slot, which keeps
// positions in step with sg::label and sg::file_name.
const std::vector<Wav>& bank() {
    static const std::vector<Wav> all = [] {
        std::vector<Wav> v;
        for (int i = 0; i < sg::kVoiceCount; ++i)
            v.push_back(read_wav(fs::path(STEPBEAT_SOUNDS_DIR) / sg::file_name(i)));
        return v;
    }();
    return all;
}

std::string label(int i) { return std::string(sg::label(i)); }

double peak(const std::vector<double>& x) {
    double p = 0;
    for (double v : x) p = std::max(p, std::fabs(v));
    return p;
}

// Searching backwards from position 0 can match only at the start, so the rest of the string is
// never scanned.
bool starts_with(const std::string& s, const std::string& prefix) { return s.rfind(prefix, 0) == 0; }

// At the mixer's rate, so the app never converts a built-in sound.
TEST(SoundFiles, AreMono16BitPcmAt48k) {
    for (int i = 0; i < sg::kVoiceCount; ++i) {
        const Wav& w = bank()[static_cast<std::size_t>(i)];
        SCOPED_TRACE(sg::file_name(i));
        ASSERT_FALSE(w.x.empty());
        EXPECT_EQ(w.rate, 48000);
        EXPECT_EQ(w.channels, 1);
        EXPECT_EQ(w.format, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    }
}

TEST(SoundFiles, StartWithin2msAndEndWithoutClicks) {
    for (int i = 0; i < sg::kVoiceCount; ++i) {
        const auto& x = bank()[static_cast<std::size_t>(i)].x;
        SCOPED_TRACE(sg::file_name(i));
        // This must be fatal: front, back and the tail iterator below need samples to exist. At
        // 48000 Hz the tail takes 48 samples, well inside the minimum of 101.
        ASSERT_GT(x.size(), 100u);
        const double p = peak(x);
        // Onset: first sample above -40 dB relative to the peak.
        const auto onset = std::find_if(x.begin(), x.end(), [&](double v) { return std::fabs(v) > 0.01 * p; });
        // In a silent file no sample exceeds 0, so onset is the end iterator and the distance is
        // the whole length. At 48000 Hz that is at least 101 against a limit of 96, so silence
        // fails here too.
        EXPECT_LT(std::distance(x.begin(), onset), 2 * sg::kRate / 1000);
        EXPECT_LT(std::fabs(x.front()), 1e-3);
        EXPECT_LT(std::fabs(x.back()), 1e-3);
        // The last millisecond is faded, not cut: nothing there above -40 dB re peak.
        const std::vector<double> tail(x.end() - sg::kRate / 1000, x.end());
        EXPECT_LT(peak(tail), 0.01 * p);
    }
}

TEST(SoundFiles, HaveNoDcOffset) {
    for (int i = 0; i < sg::kVoiceCount; ++i) {
        const auto& x = bank()[static_cast<std::size_t>(i)].x;
        SCOPED_TRACE(sg::file_name(i));
        double sum = 0;
        for (double v : x) sum += v;
        EXPECT_LT(std::fabs(sum / static_cast<double>(x.size())), 5e-4);  // below -66 dBFS
    }
}

TEST(SoundFiles, PeakBetweenMinus3AndMinusHalfDbfs) {
    for (int i = 0; i < sg::kVoiceCount; ++i) {
        SCOPED_TRACE(sg::file_name(i));
        // Full scale is 1.0, so the accepted peaks run from about 0.708 to 0.944. An empty or
        // silent voice gives minus infinity and fails the lower bound.
        const double db = 20 * std::log10(peak(bank()[static_cast<std::size_t>(i)].x));
        EXPECT_GE(db, -3.0);
        EXPECT_LE(db, -0.5);
    }
}

TEST(SoundFiles, LengthFitsTheFamily) {
    struct Family {
        const char* prefix;
        double lo, hi;  // seconds
    };
    // Checked in order, so the more specific prefixes come first.
    const Family families[] = {
        {"tik", 0.06, 0.2},   {"hihat", 0.06, 0.25}, {"hish", 0.3, 1.0},  {"crash", 1.8, 3.0},
        {"ride", 1.2, 2.6},   {"shik", 0.1, 0.5},    {"kick", 0.2, 1.5},  {"snare", 0.2, 0.6},
        {"clap", 0.15, 0.6},  {"tamb", 0.12, 1.0},   {"drum", 0.15, 1.0}, {"dom", 0.5, 1.3},
        {"tab", 0.15, 1.3},   {"nock", 0.08, 0.3},   {"tr", 1.2, 3.0},    {"shot", 0.3, 1.0},
        {"eff", 0.2, 1.0},    {"bells", 0.8, 2.5},
    };
    for (int i = 0; i < sg::kVoiceCount; ++i) {
        SCOPED_TRACE(sg::file_name(i) + " " + label(i));
        // The first matching row wins. "tamb3" skips "tab" because its third letter differs, and
        // "tab1" does not reach the "tr" row. A voice whose label matches no prefix stops the
        // test, so a new family needs its own row.
        const auto* fam = std::find_if(std::begin(families), std::end(families),
                                       [&](const Family& f) { return starts_with(label(i), f.prefix); });
        ASSERT_NE(fam, std::end(families));
        // Dividing the sample count by the rate gives seconds only because the files are mono.
        const double secs = static_cast<double>(bank()[static_cast<std::size_t>(i)].x.size()) / sg::kRate;
        EXPECT_GE(secs, fam->lo);
        EXPECT_LE(secs, fam->hi);
    }
}

// Loudness as defined in measure.hpp: K-weighted, loudest 50 ms window.
TEST(SoundLevels, FiftySoundsWithinA9dBWindow) {
    double lo = 1e9, hi = -1e9;
    int quiet = 0, loud = 0;
    // Stopping at kBellsIndex leaves the voice at that index out of the loudness comparison.
    for (int i = 0; i < sg::kBellsIndex; ++i) {
        const double l = sg::loudness_db(bank()[static_cast<std::size_t>(i)].x, sg::kRate);
        if (l < lo) lo = l, quiet = i;
        if (l > hi) hi = l, loud = i;
    }
    EXPECT_LE(hi - lo, 9.0) << "quietest " << label(quiet) << " " << lo << " dB, loudest " << label(loud)
                            << " " << hi << " dB";
}

// Mean absolute dB difference of the fingerprints (see measure.hpp). A copy re-pitched by
// 1% scores below 4 dB; sounds that are really different score 6 dB and up.
constexpr double kMinDistanceDb = 4.5;

// A copy played 1% faster, by linear interpolation.
std::vector<double> repitched(const std::vector<double>& x, double ratio) {
    // Output sample n is read at position n * ratio: with ratio 1.01, sample 2 sits at 2.02 and is
    // 0.98 * x[2] + 0.02 * x[3]. The loop ends while x[i + 1] still exists, so 101 input samples
    // give 100.
    std::vector<double> y;
    for (double t = 0; t + 1 < static_cast<double>(x.size()); t += ratio) {
        const auto i = static_cast<std::size_t>(t);
        const double f = t - static_cast<double>(i);
        y.push_back(x[i] * (1 - f) + x[i + 1] * f);
    }
    return y;
}

// Checks the threshold itself: a copy that is quieter and slightly noisy, or shifted by 1%, must
// score under kMinDistanceDb. Otherwise a pass in the pairwise test would prove little.
TEST(SoundDistinct, MeasureCatchesNearCopies) {
    // If the bank contained one of these next to its original, the pairwise check must fail.
    for (const char* name : {"kick1", "hihat", "snare", "tab1", "tab2", "tamb3", "tamb6", "tr1", "drum2", "eff1"}) {
        SCOPED_TRACE(name);
        int i = 0;
        while (label(i) != name) ++i;
        const auto& x = bank()[static_cast<std::size_t>(i)].x;
        const auto fx = sg::fingerprint(x, sg::kRate);
        std::vector<double> quieter_noisy = x;
        unsigned s = 12345;
        for (double& v : quieter_noisy) {
            // Unsigned arithmetic wraps by definition, and the fixed seed gives the same noise on
            // every run.
            s = s * 1103515245u + 12345u;
            // The shift leaves 24 bits, which the division and subtraction map to -1 up to just
            // under 1. The copy is thus about 4.4 dB quieter, with noise peaking near -80 dBFS.
            v = 0.6 * v + 1e-4 * (static_cast<double>(s >> 8) / 8388608.0 - 1.0);
        }
        EXPECT_EQ(sg::spectral_distance(fx, fx), 0.0);
        EXPECT_LT(sg::spectral_distance(fx, sg::fingerprint(quieter_noisy, sg::kRate)), kMinDistanceDb);
        EXPECT_LT(sg::spectral_distance(fx, sg::fingerprint(repitched(x, 1.01), sg::kRate)), kMinDistanceDb);
    }
}

TEST(SoundDistinct, EveryPairOfTheFiftyDiffers) {
    // Fingerprints are computed once per sound because the loops below reuse them: fifty sounds
    // make 1225 pairs.
    std::vector<sg::Fingerprint> fps;
    for (int i = 0; i < sg::kBellsIndex; ++i) fps.push_back(sg::fingerprint(bank()[static_cast<std::size_t>(i)].x, sg::kRate));
    // Starting j at i + 1 visits each pair once and never compares a sound with itself, which
    // would score 0.
    for (int i = 0; i < sg::kBellsIndex; ++i)
        for (int j = i + 1; j < sg::kBellsIndex; ++j)
            EXPECT_GT(sg::spectral_distance(fps[static_cast<std::size_t>(i)], fps[static_cast<std::size_t>(j)]),
                      kMinDistanceDb)
                << label(i) << " vs " << label(j);
}

// Where the energy sits, from the fingerprint: the power-weighted mean of band centres.
double centroid_hz(const std::vector<double>& x) {
    const auto fp = sg::fingerprint(x, sg::kRate);
    double num = 0, den = 0;
    for (int fr = 0; fr < fp.frames; ++fr)
        for (int b = 0; b < fp.bands; ++b) {
            // Cells hold decibels, stored frame after frame, so they are turned back into power
            // before being used as weights.
            const double p = std::pow(10.0, fp.cells[static_cast<std::size_t>(fr * fp.bands + b)] / 10.0);
            // Band centres are spaced evenly in pitch between 30 Hz and 18000 Hz. With two bands
            // they would be about 148 Hz and 3637 Hz. This must agree with the band layout in
            // sg::fingerprint.
            num += p * 30.0 * std::pow(600.0, (b + 0.5) / fp.bands);
            den += p;
        }
    return num / den;
}

TEST(SoundCharacter, FamiliesSitInTheirRegister) {
    struct Case {
        const char* label;
        double lo, hi;  // Hz
    };
    // 18000 Hz is the top of the centroid's range, so rows with that upper bound really test only
    // the lower one.
    const Case cases[] = {
        {"kick1", 30, 200},    {"kick2", 30, 250},   {"kick3", 30, 150},   {"kick7", 30, 200},
        {"dom", 40, 300},      {"drum1", 60, 350},   {"drum6", 40, 300},   {"snare", 150, 3000},
        {"drum2", 400, 3000},  {"tik1", 1500, 6000}, {"nock2", 150, 1000}, {"tab2", 250, 500},
        {"tab5", 70, 250},     {"hihat", 6000, 18000}, {"hish2", 5000, 18000}, {"crash1", 2000, 18000},
        {"ride", 1000, 10000}, {"shik", 5000, 18000}, {"shik1", 2500, 10000}, {"tamb1", 2500, 15000},
        {"tamb3", 2500, 15000}, {"tr1", 1000, 10000}, {"tr2", 1500, 12000}, {"clap4", 600, 4000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        int i = 0;
        while (label(i) != c.label) ++i;
        const double hz = centroid_hz(bank()[static_cast<std::size_t>(i)].x);
        EXPECT_GE(hz, c.lo);
        EXPECT_LE(hz, c.hi);
    }
}

// Zero crossings per second over [from, to) seconds, a pitch estimate for a sine-like body.
double crossing_rate(const std::vector<double>& x, double from, double to) {
    const auto a = static_cast<std::size_t>(from * sg::kRate), b = static_cast<std::size_t>(to * sg::kRate);
    int n = 0;
    // Counts sign changes between neighbours, with zero treated as positive.
    for (std::size_t i = a + 1; i < b && i < x.size(); ++i) n += (x[i - 1] < 0) != (x[i] < 0);
    // A sine crosses zero twice per cycle, so the count is halved to give hertz: 12 crossings in
    // 0.06 s make 100 Hz.
    return n / (2.0 * (to - from));
}

TEST(SoundCharacter, KickPitchFallsAfterTheHit) {
    for (int i = 0; i < sg::kBellsIndex; ++i) {
        if (!starts_with(label(i), "kick")) continue;
        SCOPED_TRACE(label(i));
        // A copy, since the filter below overwrites the samples and the bank is shared.
        auto x = bank()[static_cast<std::size_t>(i)].x;
        // Only the body: a gentle one-pole low-pass (~140 Hz) keeps the click and distortion
        // out of the count.
        const double k = 1.0 - std::exp(-2 * 3.14159265358979 * 140.0 / sg::kRate);
        double y = 0;
        // y carries the filter state from sample to sample, and each sample is replaced by the
        // updated state.
        for (double& v : x) v = y += k * (v - y);
        // One crossing is worth 50 Hz in the 10 ms early window but only about 8 Hz in the 60 ms
        // late one, so the early figure is coarse.
        const double early = crossing_rate(x, 0.002, 0.012), late = crossing_rate(x, 0.06, 0.12);
        EXPECT_GT(early, 1.3 * late);
        EXPECT_LT(late, 110.0);
    }
}

// Averages over the samples actually present. A window wholly past the end gives 0, so a sound
// shorter than a second fails the ringing test.
double window_rms(const std::vector<double>& x, double from, double to) {
    double s = 0;
    int n = 0;
    for (auto i = static_cast<std::size_t>(from * sg::kRate); i < static_cast<std::size_t>(to * sg::kRate) && i < x.size(); ++i, ++n)
        s += x[i] * x[i];
    return n ? std::sqrt(s / n) : 0.0;
}

TEST(SoundCharacter, RingingInstrumentsStillSoundAfterASecond) {
    for (const char* name : {"tr1", "tr2", "crash1", "ride"}) {
        SCOPED_TRACE(name);
        int i = 0;
        while (label(i) != name) ++i;
        const auto& x = bank()[static_cast<std::size_t>(i)].x;
        EXPECT_GT(window_rms(x, 1.0, 1.1), 0.01 * window_rms(x, 0.0, 0.1));  // within 40 dB
    }
}

TEST(Generator, WritesTheSameBytesAgain) {
    // The process id keeps simultaneous runs out of each other's directory.
    const fs::path dir = fs::temp_directory_path() / ("stepbeat_soundgen_again_" + std::to_string(::getpid()));
    // Leftover files could otherwise stand in for ones the generator failed to write.
    fs::remove_all(dir);
    const std::string cmd = std::string("\"") + STEPBEAT_SOUNDGEN + "\" \"" + dir.string() + "\"";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    auto bytes = [](const fs::path& p) {
        std::ifstream f(p, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(f), {});
    };
    for (int i = 0; i < sg::kVoiceCount; ++i) {
        SCOPED_TRACE(sg::file_name(i));
        const std::string a = bytes(dir / sg::file_name(i)), b = bytes(fs::path(STEPBEAT_SOUNDS_DIR) / sg::file_name(i));
        // A file that cannot be opened reads as an empty string, so without this check two missing
        // files would count as equal.
        EXPECT_FALSE(a.empty());
        // Comparing inside EXPECT_TRUE keeps a mismatch from printing both binary files.
        EXPECT_TRUE(a == b);
    }
    fs::remove_all(dir);
}

}  // namespace
