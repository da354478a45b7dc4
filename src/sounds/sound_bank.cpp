#include "sounds/sound_bank.hpp"

#include <algorithm>
#include <cmath>

#include <memory>
#include <sstream>
#include <utility>

#include "platform/quote.hpp"
#include "platform/value.hpp"
#include "sounds/resample.hpp"
#include "sounds/sound_table.hpp"

namespace sb {

namespace {

const DecodeLimit kLimit{};  // 30 s, at 8 to 384 kHz

// What any decoder hands over is checked here, so a lax backend cannot break the bank.
DecodeResult checked(DecodeResult r, DecodedSound& s, std::string& why) {
    if (r != DecodeResult::ok) return r;
    if (s.channels <= 0 || s.rate <= 0 || s.samples.size() < static_cast<std::size_t>(s.channels) ||
        s.samples.size() % static_cast<std::size_t>(s.channels) != 0) {
        why = "no audio in it";
        return DecodeResult::unreadable;
    }
    // Resampling from an absurd rate would build a table of hundreds of megabytes.
    if (!kLimit.rate_allowed(s.rate)) {
        why = kLimit.rate_refused(s.rate);
        s = DecodedSound{};
        return DecodeResult::unreadable;
    }
    return r;
}

// The length of what was kept, in seconds, to a tenth.
std::string seconds_kept(const DecodedSound& s) {
    const double frames = static_cast<double>(s.samples.size() / static_cast<std::size_t>(s.channels));
    return format_number(std::floor(frames * 10 / s.rate) / 10);
}

std::vector<float> mono(DecodedSound&& s) {
    if (s.channels == 1) return std::move(s.samples);
    const auto ch = static_cast<std::size_t>(s.channels);
    std::vector<float> m(s.samples.size() / ch);
    for (std::size_t n = 0; n < m.size(); ++n) {
        // Summed in double: the loudest floats of many channels overflow a float sum.
        double sum = 0;
        for (std::size_t c = 0; c < ch; ++c) sum += s.samples[n * ch + c];
        m[n] = static_cast<float>(sum / static_cast<double>(ch));
    }
    return m;
}

// A sound cut at the length limit would stop dead mid-sound at every play, a click: its
// last 10 ms fade to silence instead.
void fade_out_end(std::vector<float>& m, int rate) {
    const std::size_t n = std::min(m.size(), static_cast<std::size_t>(std::max(1, rate / 100)));
    float* tail = m.data() + (m.size() - n);
    for (std::size_t i = 0; i < n; ++i) tail[i] *= static_cast<float>(n - 1 - i) / static_cast<float>(n);
}

// Mono at `rate`, every sample a finite number; the filter table kept in `resampler`
// for the next sound at the same rates.
std::vector<float> bank_samples(DecodedSound&& snd, int rate, std::unique_ptr<Resampler>& resampler,
                                const std::string& name, std::ostream& log) {
    const int from = snd.rate;
    const bool cut = snd.cut;
    std::vector<float> m = mono(std::move(snd));
    // Before any conversion, which then carries a sound that ends in silence.
    if (cut) fade_out_end(m, from);
    if (from != rate) {
        // User files usually share one rate: the filter table is built once for it.
        if (!resampler || resampler->from_rate() != from || resampler->to_rate() != rate)
            resampler = std::make_unique<Resampler>(from, rate);
        m = resampler->run(m);
    }
    // A sample that is not a finite number (in the file, or from summing the extremes of
    // many channels) would poison the whole mix: it plays as silence.
    std::size_t bad = 0;
    for (float& v : m)
        if (!std::isfinite(v)) {
            v = 0;
            ++bad;
        } else if (std::fpclassify(v) == FP_SUBNORMAL) {
            // Silence to the ear, but a slow path in every sum on many processors: a
            // float file's decay into them, on many voices, could starve the callback.
            v = 0;
        }
    if (bad > 0)
        log << "sounds: " << printable(name) << " has " << bad
            << " samples that are not finite numbers; they play as silence\n";
    return m;
}

}  // namespace

std::string sound_folder_extension(const std::string& file_name) {
    const std::size_t dot = file_name.rfind('.');
    if (dot == std::string::npos || dot == 0) return {};
    std::string ext = file_name.substr(dot);
    for (char& ch : ext)
        if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
    for (const char* e : kSoundFolderExtensions)
        if (ext == e) return ext;
    return {};
}

bool load_own_sound(SoundDecoder& decoder, const std::string& path, std::uintmax_t bytes, int target_rate,
                    std::vector<float>& out, std::string& why) {
    if (bytes == 0) {
        why = "it is empty";
        return false;
    }
    if (bytes > kOwnSoundMaxBytes) {
        why = "it is larger than " + std::to_string(kOwnSoundMaxBytes >> 20) + " MB";
        return false;
    }
    if (target_rate <= 0) {
        why = "there is no sound output";
        return false;
    }
    DecodedSound snd;
    std::string said;
    const DecodeResult r = checked(decoder.decode(path, kLimit, snd, said), snd, said);
    if (r == DecodeResult::missing) {
        why = "it cannot be opened";
        return false;
    }
    if (r != DecodeResult::ok) {
        // The rate's refusal says more than that; any other fault is the same to the user.
        why = said.rfind("its sample rate", 0) == 0 ? said : "it is not a sound file stepbeat can read";
        return false;
    }
    if (snd.cut) {
        why = "it lasts longer than " + format_number(kLimit.seconds) + " s";
        return false;
    }
    std::unique_ptr<Resampler> resampler;
    std::ostringstream quiet;
    out = bank_samples(std::move(snd), target_rate, resampler, path, quiet);
    if (out.empty()) {
        why = "it holds no sound";
        return false;
    }
    return true;
}

SoundLoader::SoundLoader(SoundDecoder& decoder, std::string builtin_dir, std::string user_dir, int target_rate,
                         std::ostream& log)
    : decoder_(decoder), builtin_(std::move(builtin_dir)), user_(std::move(user_dir)), rate_(target_rate), log_(log) {}

SoundLoader::~SoundLoader() = default;

std::vector<float> SoundLoader::load(int asset) {
    if (rate_ <= 0 || asset < 0 || asset >= kAssetCount) return {};
    const std::string name(asset_name(asset));
    DecodedSound snd;
    bool have = false;
    if (!user_.empty()) {
        for (const char* ext : {".wav", ".flac", ".ogg"}) {
            const std::string path = user_ + "/" + name + ext;
            std::string why;
            const DecodeResult r = checked(decoder_.decode(path, kLimit, snd, why), snd, why);
            if (r == DecodeResult::missing) continue;
            if (r == DecodeResult::ok) {
                // Said as the length really kept: a decoder may stop short of the limit.
                if (snd.cut)
                    log_ << "sounds: user sound " << printable(path) << " is longer than " << seconds_kept(snd) << " s; cut there"
                         << (seconds_kept(snd) == format_number(kLimit.seconds) ? "" : " by its decoder") << "\n";
                have = true;
                break;
            }
            log_ << "sounds: cannot read user sound " << printable(path) << " (" << why << "), ignoring it\n";
        }
    }
    if (!have) {
        const std::string path = builtin_ + "/" + name + ".wav";
        std::string why;
        if (checked(decoder_.decode(path, kLimit, snd, why), snd, why) != DecodeResult::ok) {
            // That one sound stays silent; every other still plays.
            log_ << "sounds: built-in sound " << printable(path) << " is missing or unreadable (" << why
                 << "); it stays silent\n";
            return {};
        }
    }
    return bank_samples(std::move(snd), rate_, resampler_, name, log_);
}

bool load_sound_bank(SoundDecoder& decoder, const std::string& builtin_dir, const std::string& user_dir,
                     int target_rate, SoundBank& out, std::ostream& log) {
    if (target_rate <= 0) {
        log << "sounds: invalid output rate " << target_rate << "\n";
        return false;
    }
    out.rate = target_rate;
    SoundLoader loader(decoder, builtin_dir, user_dir, target_rate, log);
    for (int asset = 0; asset < kAssetCount; ++asset) out.sounds[static_cast<std::size_t>(asset)].samples = loader.load(asset);
    return true;
}

}  // namespace sb
