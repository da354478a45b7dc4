#include "sounds/sound_bank.hpp"

#include <sndfile.h>

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "sounds/resample.hpp"
#include "sounds/sound_table.hpp"

namespace sb {

namespace {

namespace fs = std::filesystem;

constexpr double kMaxSeconds = 30;

// Reads any file libsndfile understands into mono float at the file's own rate.
bool read_mono(const fs::path& path, std::vector<float>& mono, int& rate, std::string& why) {
    SF_INFO info{};
    SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
    if (!f) {
        why = sf_strerror(nullptr);
        return false;
    }
    if (info.channels <= 0 || info.samplerate <= 0) {
        sf_close(f);
        why = "no audio in it";
        return false;
    }
    const auto ch = static_cast<std::size_t>(info.channels);
    std::vector<float> chunk(4096 * ch);
    mono.clear();
    // A percussion sound needs seconds, not hours: a longer file is cut, so that no file
    // (an odd sample rate included) can make the bank take the memory of hours of audio.
    const auto max_frames = static_cast<std::size_t>(std::min<double>(kMaxSeconds * info.samplerate, 4'000'000.0));
    for (;;) {
        if (mono.size() >= max_frames) {
            why = "longer than " + std::to_string(static_cast<int>(kMaxSeconds)) + " s; cut there";
            break;
        }
        const sf_count_t want = static_cast<sf_count_t>(std::min<std::size_t>(4096, max_frames - mono.size()));
        const sf_count_t got = sf_readf_float(f, chunk.data(), want);
        if (got <= 0) break;
        for (sf_count_t n = 0; n < got; ++n) {
            float sum = 0;
            for (std::size_t c = 0; c < ch; ++c) sum += chunk[static_cast<std::size_t>(n) * ch + c];
            mono.push_back(sum / static_cast<float>(ch));
        }
    }
    const int err = sf_error(f);
    sf_close(f);
    if (err != SF_ERR_NO_ERROR) {
        why = sf_error_number(err);
        return false;
    }
    if (mono.empty()) {
        why = "no audio in it";
        return false;
    }
    rate = info.samplerate;
    return true;
}

bool exists_file(const fs::path& p) {
    std::error_code ec;
    return fs::is_regular_file(p, ec);
}

}  // namespace

bool load_sound_bank(const std::string& builtin_dir, const std::string& user_dir, int target_rate,
                     SoundBank& out, std::ostream& log) {
    if (target_rate <= 0) {
        log << "sounds: invalid output rate " << target_rate << "\n";
        return false;
    }
    out.rate = target_rate;
    bool ok = true;
    for (std::size_t i = 0; i < out.sounds.size(); ++i) {
        const std::string name(asset_name(static_cast<int>(i)));
        std::vector<float> mono;
        int rate = 0;
        bool have = false;
        if (!user_dir.empty()) {
            for (const char* ext : {".wav", ".flac", ".ogg"}) {
                const fs::path p = fs::path(user_dir) / (name + ext);
                if (!exists_file(p)) continue;
                std::string why;
                if (read_mono(p, mono, rate, why)) {
                    if (!why.empty()) log << "sounds: user sound " << p.string() << " is " << why << "\n";
                    have = true;
                    break;
                }
                log << "sounds: cannot read user sound " << p.string() << " (" << why << "), ignoring it\n";
            }
        }
        if (!have) {
            const fs::path p = fs::path(builtin_dir) / (name + ".wav");
            std::string why;
            if (!read_mono(p, mono, rate, why)) {
                log << "sounds: built-in sound " << p.string() << " is missing or unreadable (" << why
                    << ")\n";
                ok = false;
                out.sounds[i].samples.clear();
                continue;
            }
        }
        out.sounds[i].samples = resample(mono, rate, target_rate);
    }
    return ok;
}

}  // namespace sb
