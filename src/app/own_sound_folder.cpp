/*
 * Swaps single sounds for files the user drops, and puts the built-in ones back. request(),
 * dropped() and restore() only note what is wanted; work() does the file operations and queues an
 * outcome for each, which poll() hands out in order. Samples go through to_mixer(), which keeps in
 * waiting_ what the mixer turns down until a later work() can place it.
 */
#include "app/own_sound_folder.hpp"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

#include "app/output_file.hpp"
#include "sounds/sound_bank.hpp"
#include "sounds/sound_table.hpp"

namespace sb {
namespace fs = std::filesystem;

namespace {

OwnSoundOutcome refused(int asset, std::string file, std::string why) {
    return OwnSoundOutcome{asset, OwnSoundOutcome::Kind::refused, std::move(file), std::move(why)};
}

}  // namespace

FolderOwnSounds::FolderOwnSounds(SoundDecoder& decoder, std::string builtin_dir, std::string user_dir, Mixer* mixer,
                                 std::ostream& log)
    : decoder_(decoder), builtin_(std::move(builtin_dir)), user_(std::move(user_dir)), mixer_(mixer), log_(log) {}

std::string FolderOwnSounds::request(int asset) {
    // An asset out of range disarms, and a new request replaces the one before it.
    armed_ = asset >= 0 && asset < kSoundCount ? asset : -1;
    return "drop a sound file on the window";
}

void FolderOwnSounds::restore(int asset) {
    if (asset >= 0 && asset < kSoundCount) restores_.push_back(asset);
}

bool FolderOwnSounds::poll(OwnSoundOutcome& out) {
    if (outcomes_.empty()) return false;
    out = std::move(outcomes_.front());
    outcomes_.pop_front();
    return true;
}

bool FolderOwnSounds::dropped(const std::string& path) {
    if (armed_ < 0) return false;
    drop_ = std::make_pair(armed_, path);
    // One request takes one file: a second drop is ignored until request() is called again.
    armed_ = -1;
    return true;
}

void FolderOwnSounds::work() {
    if (mixer_) mixer_->collect();
    // Stops at the first sound the mixer turns down, so the rest keep their order for the next
    // call.
    while (!waiting_.empty() && mixer_ && mixer_->replace_sound(waiting_.front().first, waiting_.front().second))
        waiting_.pop_front();
    if (drop_) {
        // A copy, because the reset on the next line destroys the stored pair.
        const auto [asset, path] = *drop_;
        drop_.reset();
        outcomes_.push_back(take_file(asset, path));
    }
    for (; !restores_.empty(); restores_.pop_front()) outcomes_.push_back(put_back(restores_.front()));
}

void FolderOwnSounds::to_mixer(int asset, std::vector<float> samples) {
    if (!mixer_) return;
    // While anything waits, new samples queue behind it. Otherwise an older sound for the same
    // asset could be placed later and override this one. A refused replace_sound must leave
    // samples intact, since they are then moved into the queue.
    if (waiting_.empty() && mixer_->replace_sound(asset, samples)) return;
    waiting_.emplace_back(asset, std::move(samples));
}

// Checks and decodes first, then copies, and touches the sound's other files and the mixer only
// after the commit. Each refusal returns before that point, so the sound in use stays.
OwnSoundOutcome FolderOwnSounds::take_file(int asset, const std::string& path) {
    const std::string file = fs::path(path).filename().string();
    std::error_code ec;
    const fs::file_status st = fs::status(path, ec);
    if (ec || !fs::exists(st)) return refused(asset, file, "it cannot be opened");
    if (!fs::is_regular_file(st)) return refused(asset, file, "it is not a file");
    const std::string ext = sound_folder_extension(file);
    if (ext.empty()) return refused(asset, file, "stepbeat reads WAV, FLAC and Ogg files");
    const std::uintmax_t bytes = fs::file_size(path, ec);
    if (ec) return refused(asset, file, "it cannot be opened");
    const int rate = mixer_ ? mixer_->sample_rate() : audio_settings::kSampleRate;
    std::vector<float> samples;
    std::string why;
    if (!load_own_sound(decoder_, path, bytes, rate, samples, why)) return refused(asset, file, why);

    // Read whole before anything is written: the dropped file may be the very one in the folder.
    std::ifstream in(path, std::ios::binary);
    std::vector<char> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!in.eof() && in.fail()) return refused(asset, file, "it cannot be read");
    const std::string name(asset_name(asset));
    // The error is not looked at here: if the folder could not be made, create() fails and gives
    // the reason.
    fs::create_directories(user_, ec);
    OutputFile out;
    if (!out.create(user_ + "/" + name + ext, why)) return refused(asset, file, "the sound folder: " + why);
    {
        // The inner block closes the stream before the commit, and the flush brings a failed write
        // to light before the test. On a refusal out's destructor removes the temporary file.
        std::ofstream o(out.temp_path(), std::ios::binary | std::ios::trunc);
        o.write(data.data(), static_cast<std::streamsize>(data.size()));
        o.flush();
        if (!o) return refused(asset, file, "it could not be copied into the sound folder");
    }
    if (!out.commit(why)) return refused(asset, file, "the sound folder: " + why);
    // Only the file just copied in is the sound's: the folder reads the first it finds.
    for (const char* other : kSoundFolderExtensions)
        if (ext != other) fs::remove(user_ + "/" + name + other, ec);
    log_ << "sounds: " << name << " now plays " << path << " (copied to " << user_ << "/" << name << ext << ")\n";
    to_mixer(asset, std::move(samples));
    return OwnSoundOutcome{asset, OwnSoundOutcome::Kind::own, file, {}};
}

OwnSoundOutcome FolderOwnSounds::put_back(int asset) {
    const std::string name(asset_name(asset));
    for (const char* ext : kSoundFolderExtensions) {
        const std::string p = user_ + "/" + name + ext;
        std::error_code ec;
        // A file that stays would be read again at the next start: then nothing changes.
        if (!fs::remove(p, ec) && ec && ec != std::errc::no_such_file_or_directory)
            return refused(asset, name + ext, "it could not be removed from the sound folder (" + ec.message() + ")");
    }
    // Decoded afresh at the mixer's rate, or at the default rate without a mixer, in which case
    // to_mixer() drops the samples.
    SoundLoader loader(decoder_, builtin_, "", mixer_ ? mixer_->sample_rate() : audio_settings::kSampleRate, log_);
    to_mixer(asset, loader.load(asset));
    return OwnSoundOutcome{asset, OwnSoundOutcome::Kind::builtin, {}, {}};
}

}  // namespace sb
