// stepbeat_soundgen OUTDIR [--stats]: writes snd1.wav .. snd50.wav and bells.wav.
// --stats also prints generation time, levels and the closest pair of sounds.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "measure.hpp"
#include "voices.hpp"
#include "wav_writer.hpp"

namespace {

// Sample peak relative to full scale at 1.0. A buffer of zeros gives minus infinity.
double peak_db(const sg::Buf& b) {
    double p = 0;
    for (double v : b) p = std::max(p, std::fabs(v));
    return 20.0 * std::log10(p);
}

// Prints a line for each voice, then the loudness spread and the two most alike sounds. ms is
// measured by the caller.
void print_stats(const std::vector<sg::Buf>& all, double ms) {
    std::printf("generation of %d sounds: %.1f ms\n", sg::kVoiceCount, ms);
    double lo = 1e9, hi = -1e9;
    std::vector<sg::Fingerprint> fps;
    for (int i = 0; i < sg::kVoiceCount; ++i) {
        const auto& b = all[static_cast<std::size_t>(i)];
        const double l = sg::loudness_db(b, sg::kRate);
        std::printf("%-10s %-7s %5.2f s  peak %6.2f dBFS  loudness %6.2f dB\n",
                    sg::file_name(i).c_str(), std::string(sg::label(i)).c_str(),
                    static_cast<double>(b.size()) / sg::kRate, peak_db(b), l);
        // The bells are listed but kept out of the spread and the pair search. Positions in fps
        // are used as voice indices further down, which relies on the bells coming after all other
        // voices.
        if (i == sg::kBellsIndex) continue;
        lo = std::min(lo, l);
        hi = std::max(hi, l);
        fps.push_back(sg::fingerprint(b, sg::kRate));
    }
    std::printf("loudness window of the fifty: %.2f dB (%.2f .. %.2f)\n", hi - lo, lo, hi);
    double best = 1e9;
    std::size_t bi = 0, bj = 0;
    // j starts past i, so each pair is measured once and no sound is compared with itself; fifty
    // sounds make 1225 pairs.
    for (std::size_t i = 0; i < fps.size(); ++i)
        for (std::size_t j = i + 1; j < fps.size(); ++j) {
            const double d = sg::spectral_distance(fps[i], fps[j]);
            if (d < best) {
                best = d;
                bi = i;
                bj = j;
            }
        }
    std::printf("closest pair: %s / %s, distance %.2f dB\n", std::string(sg::label(static_cast<int>(bi))).c_str(),
                std::string(sg::label(static_cast<int>(bj))).c_str(), best);
}

}  // namespace

int main(int argc, char** argv) {
    // A wrong command line exits with 2, a failure to create or write files with 1.
    if (argc < 2 || argc > 3 || (argc == 3 && std::strcmp(argv[2], "--stats") != 0)) {
        std::fprintf(stderr, "usage: stepbeat_soundgen OUTDIR [--stats]\n");
        return 2;
    }
    const std::filesystem::path dir = argv[1];
    std::error_code ec;
    // A directory that already exists is not an error here.
    std::filesystem::create_directories(dir, ec);
    if (ec) {
        std::fprintf(stderr, "stepbeat_soundgen: cannot create %s: %s\n", dir.c_str(), ec.message().c_str());
        return 1;
    }
    // The timed span covers rendering alone. All voices are held in memory before the first file
    // is written, so disk speed does not enter the figure.
    const auto t0 = std::chrono::steady_clock::now();
    std::vector<sg::Buf> all;
    for (int i = 0; i < sg::kVoiceCount; ++i) all.push_back(sg::render_voice(i));
    const auto t1 = std::chrono::steady_clock::now();
    for (int i = 0; i < sg::kVoiceCount; ++i) {
        const std::string path = (dir / sg::file_name(i)).string();
        // The first failed write ends the run, leaving the files written before it in place.
        if (!sg::write_wav16(path, all[static_cast<std::size_t>(i)], sg::kRate)) {
            std::fprintf(stderr, "stepbeat_soundgen: cannot write %s\n", path.c_str());
            return 1;
        }
    }
    if (argc == 3) print_stats(all, std::chrono::duration<double, std::milli>(t1 - t0).count());
    return 0;
}
