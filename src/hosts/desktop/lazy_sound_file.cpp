#include "hosts/desktop/lazy_sound_file.hpp"

#include <filesystem>
#include <system_error>
#include <utility>

#include "hosts/desktop/module_loader.hpp"
#include "platform/wav_reader.hpp"

namespace sb {

LazySndfileDecoder::LazySndfileDecoder(std::string builtin_dir) : builtin_(std::move(builtin_dir)) {
    if (!builtin_.empty() && builtin_.back() != '/') builtin_ += '/';
}

LazySndfileDecoder::~LazySndfileDecoder() = default;

SoundDecoder* LazySndfileDecoder::real(std::string& why) {
    if (!real_)
        if (const SoundModule* m = load_sound_module(why)) real_ = m->make_decoder();
    return real_.get();
}

DecodeResult LazySndfileDecoder::decode(const std::string& path, const DecodeLimit& limit, DecodedSound& out,
                                        std::string& why) {
    // A built-in sound the core's reader takes is what libsndfile would give; whatever it
    // refuses is libsndfile's to judge and to word.
    if (path.size() > builtin_.size() && path.compare(0, builtin_.size(), builtin_) == 0 &&
        path.find('/', builtin_.size()) == std::string::npos) {
        std::string ignored;
        if (PcmWavDecoder().decode(path, limit, out, ignored) == DecodeResult::ok) return DecodeResult::ok;
    }
    // Nothing there is missing, as libsndfile's decoder says it first (an optional file
    // of the user's sounds folder, most often): no need to map it for that.
    std::error_code ec;
    if (const auto st = std::filesystem::symlink_status(path, ec); ec || !std::filesystem::exists(st)) {
        out = DecodedSound{};
        why = "no such file";
        return DecodeResult::missing;
    }
    SoundDecoder* d = real(why);
    if (!d) {
        out = DecodedSound{};
        return DecodeResult::unreadable;
    }
    return d->decode(path, limit, out, why);
}

bool LazySndfileDecoder::peak(const std::string& path, double& out, std::string& why) {
    SoundDecoder* d = real(why);
    return d && d->peak(path, out, why);
}

LazySndfileWriter::LazySndfileWriter() = default;

LazySndfileWriter::~LazySndfileWriter() = default;

bool LazySndfileWriter::open(const std::string& path, int rate, int channels, AudioFileFormat format,
                             std::string& why) {
    if (!real_) {
        const SoundModule* m = load_sound_module(why);
        if (!m) return false;
        real_ = m->make_writer();
    }
    return real_->open(path, rate, channels, format, why);
}

bool LazySndfileWriter::write(const float* interleaved, std::size_t frames, std::string& why) {
    if (!real_) {
        why = "no file is open";
        return false;
    }
    return real_->write(interleaved, frames, why);
}

bool LazySndfileWriter::close(std::string& why) {
    if (!real_) {
        why = "no file is open";
        return false;
    }
    return real_->close(why);
}

}  // namespace sb
