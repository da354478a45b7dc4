#include "app/export.hpp"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <limits>
#include <memory>
#include <new>
#include <sstream>
#include <vector>

#include "app/midi_file.hpp"
#include "app/output_file.hpp"
#include "app/paths.hpp"
#include "app/script_driver.hpp"
#include "app/true_peak.hpp"
#include "app/session.hpp"
#include "presets/preset_table.hpp"
#include "model/defaults.hpp"
#include "model/step_ids.hpp"
#include "model/tempo.hpp"
#include "platform/file_storage.hpp"
#include "platform/mixer.hpp"
#include "platform/quote.hpp"
#include "platform/wav_writer.hpp"
#include "saves/beat_code.hpp"
#include "saves/rhythm_tools.hpp"
#include "saves/slot_file.hpp"
#include "sequencer/resets.hpp"
#include "sounds/sound_bank.hpp"
#include "sounds/sound_table.hpp"

namespace sb {

const char* const kExportExtensions = ".wav, .flac, .ogg, .opus, .mp3 or .mid";

namespace {

// check_paths(): OUT is taken and may not be replaced.
const char* const kTaken = "\x01taken";

std::string lower(std::string_view s) {
    std::string l(s);
    for (char& ch : l) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    return l;
}

// MIDI: a quarter note is two steps of 8 frames, so a frame is 6 ticks and a nudge of
// 16 world units (one frame) is 6 ticks too.
constexpr int kFramesPerQuarter = 16;
constexpr int kTicksPerFrame = MidiDrumWriter::kTicksPerQuarter / kFramesPerQuarter;
constexpr int kMidiVelocity = 100;
constexpr int kBlockFrames = 8192;  // audio mixed and written at a time
constexpr int kWritebackBlocks = 16;  // 2.7 s of audio, half a megabyte of WAV
// The highest true peak of a lossy file, -1 dBTP: a decoder's output overshoots the
// samples it was given (by up to 1.5 dB here), and a player that converts to fixed point
// clips what passes full scale.
constexpr double kLossyTruePeak = 0.8912509381337456;
// What a lossy file may decode to at most (0.1 dB under full scale), and how far under
// that a file that passed it is written again.
constexpr double kDecodedCeiling = 0.98855309465693886;
constexpr double kDecodedMargin = 0.98;

std::string decimal(double v, int places) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", places, v);
    std::string s = buf;
    if (s.find('.') != std::string::npos) {
        while (s.back() == '0') s.pop_back();
        if (s.back() == '.') s.pop_back();
    }
    return s;
}

std::string duration(double seconds) {
    if (seconds >= 3600) return decimal(seconds / 3600, 2) + " h";
    return decimal(seconds, 6) + " s";
}

// Whether the frame just run began a loop: the playhead's update found it at its start
// position (it wrapped there, or a load put it there) and it moved on from there.
bool began_loop(const World& world) {
    const Element* p = world.find("player_o");
    return p && p->speed != 0 && p->x - p->speed == 0;
}

// The frames one loop lasts: the playhead stands at 0, 16, ... while below the loop end
// and wraps at it, so ceil(end / 16), and 1 for an end at 0 or below.
double loop_frames(double ending) {
    if (!(ending > 0)) return 1;
    return std::ceil(ending / defaults::kSpd);
}

// One slot file anywhere, read as if it were any slot's own.
class SlotFileAt final : public Storage {
public:
    SlotFileAt(const std::string& path, std::ostream& log)
        : dir_(parent_dir(path), log, FileStorage::Mode::read_only), name_(std::filesystem::path(path).filename().string()) {}
    bool exists(const std::string&) override { return dir_.exists(name_); }
    std::unique_ptr<IniFile> open(const std::string&) override { return dir_.open(name_); }
    std::unique_ptr<IniFile> create(const std::string&) override { return dir_.create(name_); }

private:
    FileStorage dir_;
    std::string name_;
};

// Where recording frame k starts, in samples: k frames at the frame rate, rounded once
// and never accumulated, so nothing drifts however long the file.
class FrameClock {
public:
    FrameClock(double rate, double fps) : rate_(rate), fps_(fps) {}
    // The frame rate from frame k on (only a script could change it, and it is over).
    void set_fps(long long k, double fps) {
        if (fps == fps_) return;
        base_ += static_cast<double>(k - base_frame_) * rate_ / fps_;
        base_frame_ = k;
        fps_ = fps;
    }
    double exact(long long k) const { return base_ + static_cast<double>(k - base_frame_) * rate_ / fps_; }
    int64_t at(long long k) const { return std::llround(exact(k)); }
    double fps() const { return fps_; }

private:
    double rate_, fps_;
    double base_ = 0;
    long long base_frame_ = 0;
};

// The mixer's output, kept from stream sample `keep_from` on, times `gain`, in blocks to
// the writer (none: only measured). The true peak is measured only when `measure` (a lossy
// file's): the rest never state it, and it costs more than the mix.
class AudioOut {
public:
    AudioOut(Mixer& mixer, AudioFileWriter* writer, int64_t keep_from, OutputFile* file, float gain, bool measure)
        : mixer_(mixer), writer_(writer), keep_from_(keep_from), file_(file), gain_(gain), measure_(measure),
          block_(2 * kBlockFrames), meter_(audio_settings::kChannels) {}

    // Mixes up to stream sample `end` (exclusive).
    bool render_to(int64_t end, std::string& why) {
        while (mixer_.time() < end) {
            const int64_t now = mixer_.time();
            if (now < keep_from_) {
                const auto n = static_cast<size_t>(std::min<int64_t>({end, keep_from_, now + kBlockFrames}) - now);
                mixer_.mix(block_.data(), n);  // before the file: only its voices matter
                continue;
            }
            const auto n = static_cast<size_t>(std::min<int64_t>(end - now, kBlockFrames - static_cast<int64_t>(fill_)));
            float* dst = block_.data() + 2 * fill_;
            mixer_.mix(dst, n);
            for (size_t i = 0; i < 2 * n && !heard_; ++i) heard_ = dst[i] != 0;
            fill_ += n;
            if (fill_ == kBlockFrames && !flush(why)) return false;
        }
        return true;
    }
    bool flush(std::string& why) {
        const size_t n = fill_;
        fill_ = 0;
        if (n == 0) return true;
        if (gain_ != 1)
            for (size_t i = 0; i < 2 * n; ++i) block_[i] *= gain_;
        if (measure_) meter_.add(block_.data(), n);
        if (!writer_) return true;
        if (!writer_->write(block_.data(), n, why)) return false;
        // The disk writes while the next blocks are mixed.
        if (++blocks_ % kWritebackBlocks == 0 && file_) file_->start_writeback();
        return true;
    }
    bool heard() const { return heard_; }
    double true_peak() const { return meter_.peak(); }

private:
    Mixer& mixer_;
    AudioFileWriter* writer_;
    int64_t keep_from_;
    OutputFile* file_;
    float gain_;
    bool measure_;
    std::vector<float> block_;
    TruePeakMeter meter_;
    long long blocks_ = 0;
    size_t fill_ = 0;
    bool heard_ = false;  // a sample that is not 0 has been written
};

// What a pass through the recording found.
struct Rendered {
    double fps = 0, loop = 0;
    long long loop_len = 0, loops = 0, frames = 0, started = 0;
    int64_t file_end = 0, rings_to = 0, tail = 0;
    bool by_loops = true, paused = false, heard = false;
    double true_peak = 0;  // of the samples written, after the gain
};

class Exporter {
public:
    Exporter(const ExportOptions& opt, const std::string& data_dir, const std::string& builtin_sounds,
             SoundDecoder& decoder, AudioFileWriter& writer, std::ostream& out, std::ostream& err)
        : opt_(opt), data_dir_(data_dir), builtin_(builtin_sounds), decoder_(decoder), writer_(writer), out_(out),
          err_(err) {}

    int run();

private:
    // The messages repeat paths and names as the user gave them: control bytes escaped
    // and a long one shortened on the way out, as every message of the command line.
    int bad(const std::string& what) {
        err_ << "stepbeat: " << printable(what, kShownMessage) << "\n";
        return 2;
    }
    int failed(const std::string& what) {
        err_ << "stepbeat: " << printable(what, kShownMessage) << "\n";
        return 1;
    }
    std::string check_paths();
    std::string check_source();
    std::string prepare(HeadlessSession& run);
    bool step(HeadlessSession& run);
    // One run of the rhythm from its source to the file's end. Without a writer it only
    // mixes and measures; the status as run_export gives it.
    int render(Storage& storage, std::ostream& log, AudioFileWriter* writer, OutputFile* file, float gain,
               Rendered& r);
    void summarise(const Rendered& r, float gain);

    const ExportOptions& opt_;
    std::string data_dir_, builtin_;
    SoundDecoder& decoder_;
    AudioFileWriter& writer_;
    std::ostream& out_;
    std::ostream& err_;

    ExportFormat format_ = ExportFormat::wav;
    Script script_;
    std::string preset_kind_;
    std::unique_ptr<Storage> slot_file_;  // --file
    BeatCode code_;                        // --code
    std::string script_error_;
    NullCanvas canvas_;
    FrameOutput frame_;
    PcmWavWriter wav_writer_;
};

std::string Exporter::check_paths() {
    namespace fs = std::filesystem;
    std::error_code ec;
    if (data_dir_.empty()) return "--data needs a directory";
    if (fs::exists(data_dir_, ec) && !fs::is_directory(data_dir_, ec))
        return "the data directory " + data_dir_ + " is a file, not a directory";
    if (opt_.seamless && opt_.seconds >= 0) return "--seamless makes whole loops: give --loops, not --seconds";
    if (opt_.seconds < 0 && opt_.loops == 0) return "--loops takes a whole number of loops, 1 or more";
    if (opt_.seconds == 0) return "--seconds takes a duration in seconds, more than 0";
    struct Input {
        const char* what;
        std::string path;
    };
    const Input inputs[] = {{"the script", opt_.script},
                            {"the slot file", opt_.file},
                            {"the slot file", opt_.source == ExportSource::slot
                                                  ? data_dir_ + "/" + slot_file_name(opt_.slot)
                                                  : std::string()}};
    for (const Input& in : inputs)
        if (same_file(opt_.out, in.path))
            return "the output " + opt_.out + " is " + in.what + ": give the export another name";
    if (!export_format_of(opt_.out, format_))
        return "cannot tell the format of " + opt_.out + ": its name must end in " + kExportExtensions;
    // What stands at OUT is looked at now, before anything is mixed: a link leads to where
    // the file goes, anything but a writable regular file is kept.
    std::string target, why;
    if (opt_.keep_existing && (fs::exists(fs::symlink_status(opt_.out, ec)) || ec != std::errc::no_such_file_or_directory))
        return kTaken;
    if (!OutputFile::check(opt_.out, target, why)) {
        if (fs::is_directory(opt_.out, ec)) return opt_.out + " is a directory";
        return "cannot write " + opt_.out + ": " + why;
    }
    const std::string dir = parent_dir(target);
    if (!fs::is_directory(dir, ec)) return "cannot write " + opt_.out + ": there is no directory " + dir;
    if (::access(dir.c_str(), W_OK | X_OK) != 0)
        return "cannot write " + opt_.out + ": the directory " + dir + " cannot be written (" +
               std::strerror(errno) + ")";
    return "";
}

std::string Exporter::check_source() {
    switch (opt_.source) {
        case ExportSource::none: return "";
        case ExportSource::script: {
            std::ostringstream why;
            if (!load_run_script(opt_.script, script_, why)) {
                std::string line = why.str();
                if (line.rfind("stepbeat: ", 0) == 0) line.erase(0, 10);
                while (!line.empty() && line.back() == '\n') line.pop_back();
                return line;
            }
            return "";
        }
        case ExportSource::code: {
            std::string why;
            return decode_beat(opt_.code, code_, why) ? "" : "--code takes a beat code or its link: " + why;
        }
        case ExportSource::preset: {
            std::string error;
            return preset_button_kind(opt_.preset, preset_kind_, error) ? "" : error;
        }
        case ExportSource::slot:
        case ExportSource::file: {
            const bool slot = opt_.source == ExportSource::slot;
            if (slot && !slot_valid(opt_.slot)) return "--slot takes a slot number from 1 to 10";
            const std::string path = slot ? data_dir_ + "/" + slot_file_name(opt_.slot) : opt_.file;
            std::ostringstream why;
            std::unique_ptr<Storage> probe;
            if (slot) {
                probe = std::make_unique<FileStorage>(data_dir_, why, FileStorage::Mode::read_only);
            } else {
                probe = std::make_unique<SlotFileAt>(opt_.file, why);
            }
            const std::string name = slot_file_name(slot ? opt_.slot : 1);
            if (!probe->exists(name)) {
                // The storage's own reason, without what it does about it.
                std::string line = why.str();
                line = line.substr(0, line.find('\n'));
                line = line.substr(0, line.find("; it reads as empty"));
                if (line.rfind("stepbeat: ", 0) == 0) line.erase(0, 10);
                if (!line.empty())
                    return (slot ? "slot " + std::to_string(opt_.slot) : std::string("the slot file")) +
                           " cannot be read: " + line;
                std::error_code ec;
                if (slot) return "slot " + std::to_string(opt_.slot) + " holds no rhythm: there is no " + path;
                return std::filesystem::exists(path, ec) ? "cannot read " + path : "there is no slot file " + path;
            }
            // A file the app wrote always holds the loop end; anything else is no slot file.
            const double ending = probe->open(name)->read_number("SAVE", "51", std::nan("")).number();
            if (std::isnan(ending)) return path + " holds no saved rhythm (no loop end, key 51, in a [SAVE] section)";
            if (!slot) slot_file_ = std::make_unique<SlotFileAt>(opt_.file, err_);
            return "";
        }
    }
    return "";
}

bool Exporter::step(HeadlessSession& run) {
    if (run.frame(canvas_, frame_)) return true;
    script_error_ = run.session().error();
    return false;
}

// Runs the start-up screen and loads the source; "" when the rhythm is in place.
std::string Exporter::prepare(HeadlessSession& run) {
    App& app = run.app();
    run.start();
    while (app.world().name() != "main_r")
        if (!step(run)) return script_error_;
    switch (opt_.source) {
        case ExportSource::none: break;
        case ExportSource::script:
            // Until one frame after its last event.
            while (run.session().frames_run() <= run.session().script_last_frame())
                if (!step(run)) return script_error_;
            if (!step(run)) return script_error_;
            break;
        case ExportSource::preset: {
            // A tap on its button, and the two frames its load takes after the press.
            double sx = 0, sy = 0;
            if (!screen_centre(app.world(), preset_kind_, sx, sy))
                return "this build has no preset button " + preset_kind_ + " to load " + opt_.preset + " with";
            app.engine().queue({PointerEvent::Type::press, sx, sy});
            if (!step(run)) return script_error_;
            app.engine().queue({PointerEvent::Type::release, 0, 0});
            for (int i = 0; i < 2; ++i)
                if (!step(run)) return script_error_;
            break;
        }
        case ExportSource::slot:
        case ExportSource::file: {
            // As a slot's load timer does: resets, the file read over the rhythm, and a
            // frame later the cells that are on are lit.
            Context& c = app.context();
            resets(c);
            if (slot_file_) {
                read_slot_file(*slot_file_, c.g, c.world, 1);
            } else {
                read_slot_file(c, opt_.slot);
            }
            if (!step(run)) return script_error_;
            light_cells(c.g, c.world);
            break;
        }
        case ExportSource::code: {
            // As an opened link is: resets, the code's rhythm, and a frame later the cells lit.
            Context& c = app.context();
            resets(c);
            load_beat(code_, c.g, c.world);
            if (!step(run)) return script_error_;
            light_cells(c.g, c.world);
            break;
        }
    }
    if (tempo_level_valid(opt_.tempo)) {
        app.state().frame_rate = frame_rate_of_level(opt_.tempo);
        app.state().speedb = opt_.tempo;
    }
    return "";
}

// The frame of a loop on which the file starts: the one in which the playhead stands on
// step 1's place, so that step 1 is the file's first sound (and the MIDI file's first
// beat). A loop too short to reach it starts at its start.
long long step1_frame(long long loop_len) {
    const auto f = static_cast<long long>(default_x(step_id(1, 1)) / defaults::kSpd);
    return f < loop_len ? f : 0;
}

int Exporter::run() {
    if (const std::string why = check_paths(); why == kTaken) {
        return kExportNameTaken;
    } else if (!why.empty()) {
        return bad(why);
    }
    if (const std::string why = check_source(); !why.empty()) return bad(why);
    const bool lossy = format_ == ExportFormat::ogg || format_ == ExportFormat::opus || format_ == ExportFormat::mp3;

    OutputFile file;
    std::string why;
    if (!file.create(opt_.out, why)) return bad("cannot write " + opt_.out + ": " + why);

    // A lossy file is lowered, if it must be, so that its true peak leaves the decoder
    // room: one pass to measure it, then the pass that writes. The measuring pass stores
    // nothing (a script's save happens once, in the pass that counts) and says nothing
    // the writing pass says again.
    std::ostream quiet(nullptr);
    Rendered r;
    float gain = 1;
    if (lossy) {
        FileStorage look(data_dir_, quiet, FileStorage::Mode::read_only);
        if (const int status = render(look, err_, nullptr, nullptr, 1, r); status != 0) return status;
        if (r.true_peak > kLossyTruePeak) gain = static_cast<float>(kLossyTruePeak / r.true_peak);
    }
    FileStorage storage(data_dir_, err_);
    if (const int status = render(storage, lossy ? quiet : err_, &writer_, &file, gain, r); status != 0) return status;
    // Where the limiter works hard a codec can overshoot by more than the headroom: the
    // file is read back as a player decodes it and, while it would still clip, written
    // again lower by what it passed (the storage read-only: a script's saves are made).
    for (int tries = 0; lossy && tries < 3; ++tries) {
        double decoded = 0;
        std::string unread;
        if (!decoder_.peak(file.temp_path(), decoded, unread) || decoded <= kDecodedCeiling) break;
        gain = static_cast<float>(gain * kDecodedCeiling * kDecodedMargin / decoded);
        FileStorage again(data_dir_, quiet, FileStorage::Mode::read_only);
        if (const int status = render(again, quiet, &writer_, &file, gain, r); status != 0) return status;
    }
    if (!file.commit(why, opt_.keep_existing ? OutputFile::Replace::no : OutputFile::Replace::yes))
        return file.taken() ? kExportNameTaken : failed("writing " + opt_.out + " failed: " + why);
    summarise(r, gain);
    return 0;
}

int Exporter::render(Storage& storage, std::ostream& log, AudioFileWriter* writer, OutputFile* file, float gain,
                     Rendered& r) {
    const bool midi = format_ == ExportFormat::mid;
    r = Rendered{};
    HeadlessSession run(nullptr, storage, script_, opt_.source == ExportSource::script ? opt_.script : "");
    if (const std::string why = prepare(run); !why.empty()) return bad(why);
    App& app = run.app();

    // Only the sounds the rhythm plays are loaded: its tracks' sounds now, anything else
    // when it first plays (nothing else can, with no hand on the screen).
    std::array<int64_t, kAssetCount> sound_length{};
    std::array<bool, kAssetCount> loaded{};
    std::unique_ptr<Mixer> mixer;
    SoundLoader loader(decoder_, builtin_, data_dir_ + "/sounds", opt_.rate, log);
    const auto need = [&](int asset) {
        if (asset < 0 || asset >= kAssetCount || loaded[static_cast<size_t>(asset)]) return;
        std::vector<float> samples = loader.load(asset);
        sound_length[static_cast<size_t>(asset)] = static_cast<int64_t>(samples.size());
        mixer->set_sound(asset, std::move(samples));
        loaded[static_cast<size_t>(asset)] = true;
    };
    if (!midi) {
        mixer = std::make_unique<Mixer>(opt_.rate, audio_settings::kChannels);
        for (int t = 1; t <= kTracks; ++t)
            if (sound_index_valid(app.state().sndd(t))) need(static_cast<int>(app.state().sndd(t)));
    }

    // How long the recording is, checked before a frame of it runs.
    const double fps = app.frame_rate();
    r.fps = fps;
    const double loop = loop_frames(app.state().ending);
    r.loop = loop;
    const double max_frames = kMaxExportSeconds * fps;
    if (loop > max_frames)
        return bad("a loop of this rhythm lasts " + duration(loop / fps) + ": an export lasts at most 24 hours");
    const auto loop_len = static_cast<long long>(loop);
    r.loop_len = loop_len;
    const bool by_loops = opt_.seconds < 0;
    r.by_loops = by_loops;
    const long long loops = opt_.loops >= 0 ? opt_.loops : kDefaultExportLoops;
    r.loops = loops;
    if (by_loops && static_cast<double>(loops) * loop > max_frames)
        return bad(std::to_string(loops) + " loops of " + duration(loop / fps) + " last " +
                   duration(static_cast<double>(loops) * loop / fps) + ": an export lasts at most 24 hours");
    if (!by_loops && opt_.seconds > kMaxExportSeconds) return bad("an export lasts at most 24 hours (86400 s)");
    // Less than a frame would be a file of no sound at all, whatever the rhythm.
    if (!by_loops && opt_.seconds * fps < 1 - 1e-9)
        return bad("--seconds " + decimal(opt_.seconds, 9) + " is less than one frame: at " + decimal(fps, 3) +
                   " fps a frame lasts " + duration(1 / fps));

    FrameClock clock(opt_.rate, fps);
    const long long frames =
        by_loops ? loops * loop_len : static_cast<long long>(std::ceil(opt_.seconds * fps - 1e-9));
    r.frames = frames;
    const int64_t file_end = by_loops ? clock.at(frames) : std::llround(opt_.seconds * opt_.rate);
    r.file_end = file_end;

    // Seamless: first as many loops as the longest sound lasts, mixed but not kept, whose
    // decays ring into the file's start as the file's own end does when it repeats. A
    // frame before the file plays where its twin in the file plays, a file's length
    // earlier, so the decays land exactly where they would.
    long long first = 0;
    if (opt_.seamless && !midi) {
        const int64_t longest = *std::max_element(sound_length.begin(), sound_length.end());
        const double loop_samples = loop * opt_.rate / fps;
        first = -static_cast<long long>(std::ceil(static_cast<double>(longest) / loop_samples)) * loop_len;
    }
    const auto file_sample = [&](long long k) -> int64_t {
        if (k >= 0) return clock.at(k);
        const long long periods = (-k + frames - 1) / frames;
        return clock.at(k + periods * frames) - periods * file_end;
    };
    const int64_t offset = -file_sample(first);  // stream sample of file sample 0

    // The next loop start, at most a loop away, then on to step 1's place: what lies before
    // it in the loop sounds at the file's end, as it does when the loop comes round. A
    // paused rhythm records from the next frame.
    r.paused = app.state().spd == 0;
    if (!r.paused) {
        long long waited = 0;
        do {
            if (!step(run)) return bad(script_error_);
            if (++waited > loop_len + 1) return failed("the playhead never came back to its start");
        } while (!began_loop(app.world()));
        for (long long i = step1_frame(loop_len); i > 0; --i)
            if (!step(run)) return bad(script_error_);
    } else if (!step(run)) {
        return bad(script_error_);
    }

    std::string why;
    MidiDrumWriter midi_writer;
    std::unique_ptr<AudioOut> audio;
    if (midi) {
        const auto us = static_cast<uint32_t>(std::llround(kFramesPerQuarter * 1e6 / fps));
        if (!midi_writer.open(file->temp_path(), "stepbeat", us, why))
            return failed("cannot write " + opt_.out + ": " + why);
    } else {
        if (writer) {
            // A WAV holds 4 GB, six hours at 48 kHz; a longer file is written as RF64.
            const int64_t longest = *std::max_element(sound_length.begin(), sound_length.end());
            const double most_bytes = static_cast<double>(file_end + longest) * audio_settings::kChannels * 2 + 1024;
            const AudioFileFormat wav = most_bytes < 4294967295.0 ? AudioFileFormat::wav16 : AudioFileFormat::rf64_16;
            const AudioFileFormat f = format_ == ExportFormat::wav    ? wav
                                      : format_ == ExportFormat::flac ? AudioFileFormat::flac
                                      : format_ == ExportFormat::ogg  ? AudioFileFormat::ogg_vorbis
                                      : format_ == ExportFormat::opus ? AudioFileFormat::opus
                                                                      : AudioFileFormat::mp3;
            // A WAV is the core's own bytes, whatever the host: the page's export equals the
            // desktop's. The host's writer writes the rest.
            if (f == AudioFileFormat::wav16) writer = &wav_writer_;
            if (!writer->open(file->temp_path(), opt_.rate, audio_settings::kChannels, f, why))
                return failed("cannot write " + opt_.out + ": " + why);
        }
        const bool lossy = format_ == ExportFormat::ogg || format_ == ExportFormat::opus || format_ == ExportFormat::mp3;
        audio = std::make_unique<AudioOut>(*mixer, writer, offset, file, gain, lossy);
    }

    // The recording: frame `first` has just run; its plays and every later frame's land
    // on their frame's sample.
    for (long long k = first;; ++k) {
        const int64_t at = file_sample(k);
        for (int asset : frame_.plays) {
            if (k >= 0) {
                ++r.started;
                if (midi && asset >= 0 && asset < kSoundCount)
                    midi_writer.hit(k * kTicksPerFrame, kSoundTable[static_cast<size_t>(asset)].gm_note, kMidiVelocity,
                                    kTicksPerFrame);
            }
            if (audio) {
                need(asset);
                mixer->play(asset, at + offset);
                if (k >= 0 && asset >= 0 && asset < kAssetCount)
                    r.rings_to = std::max(r.rings_to, at + sound_length[static_cast<size_t>(asset)]);
            }
        }
        if (audio && !audio->render_to(std::min(file_sample(k + 1), file_end) + offset, why))
            return failed("writing " + opt_.out + " failed: " + why);
        if (k + 1 >= frames) break;
        const double rate_now = app.frame_rate();
        clock.set_fps(k + 1, rate_now);
        if (!step(run)) return bad(script_error_);
    }

    r.tail = opt_.seamless ? 0 : std::max<int64_t>(0, r.rings_to - file_end);
    if (audio) {
        if (!audio->render_to(file_end + r.tail + offset, why) || !audio->flush(why))
            return failed("writing " + opt_.out + " failed: " + why);
        if (writer && !writer->close(why)) return failed("writing " + opt_.out + " failed: " + why);
        r.heard = audio->heard();
        r.true_peak = audio->true_peak();
    } else {
        const int64_t end_tick =
            by_loops ? frames * kTicksPerFrame : std::llround(opt_.seconds * fps * kTicksPerFrame);
        if (!midi_writer.close(end_tick, why)) return failed("writing " + opt_.out + " failed: " + why);
    }
    return 0;
}

// The summary: what the file holds, and how it was cut.
void Exporter::summarise(const Rendered& r, float gain) {
    const bool midi = format_ == ExportFormat::mid;
    std::ostringstream line;
    line << "stepbeat: wrote " << printable(opt_.out) << ": ";
    const std::string fps_text = decimal(r.fps, 3) + " fps";
    if (r.by_loops) {
        line << r.loops << (r.loops == 1 ? " loop of " : " loops of ") << r.loop_len << " frames (" << r.frames
             << " frames at " << fps_text << "), ";
    } else {
        line << r.frames << " frames at " << fps_text << " (" << decimal(static_cast<double>(r.frames) / r.loop, 3)
             << " loops of " << r.loop_len << " frames), ";
    }
    line << duration(static_cast<double>(r.file_end) / opt_.rate);
    if (midi) {
        line << " = "
             << (r.by_loops ? r.frames * kTicksPerFrame : std::llround(opt_.seconds * r.fps * kTicksPerFrame))
             << " ticks at " << MidiDrumWriter::kTicksPerQuarter << " a quarter note, "
             << decimal(r.fps * 60 / kFramesPerQuarter, 3) << " BPM; " << r.started
             << (r.started == 1 ? " note" : " notes") << " on channel 10\n";
    } else {
        line << " = " << r.file_end << " samples at " << opt_.rate << " Hz";
        if (opt_.seamless) {
            const int64_t ring = std::max<int64_t>(0, r.rings_to - r.file_end);
            line << ", seamless: " << duration(static_cast<double>(ring) / opt_.rate) << " (" << ring
                 << " samples) of decays mixed onto the start";
            if (format_ == ExportFormat::mp3)
                line << " (seamless only in players that read the MP3's gapless header: others add the encoder's"
                        " delay and padding at every repeat)";
        } else {
            line << ", then a tail of " << duration(static_cast<double>(r.tail) / opt_.rate) << " (" << r.tail
                 << " samples) as the last sounds ring out";
        }
        if (format_ == ExportFormat::ogg || format_ == ExportFormat::opus || format_ == ExportFormat::mp3) {
            line << "; true peak " << decimal(20 * std::log10(std::max(r.true_peak, 1e-10)), 1) << " dBTP";
            if (gain < 1)
                line << ", lowered by " << decimal(-20 * std::log10(gain), 1) << " dB to leave lossy decoders "
                     << decimal(-20 * std::log10(kLossyTruePeak), 0) << " dB of headroom";
        }
        line << "; " << r.started << (r.started == 1 ? " sound" : " sounds") << " started\n";
    }
    out_ << line.str();
    if (r.started == 0) {
        err_ << "stepbeat: warning: nothing sounds in " << printable(opt_.out) << ": "
             << (r.paused ? "the rhythm is paused" : "no step that is on lies before the loop end") << "\n";
    } else if (!midi && !r.heard) {
        err_ << "stepbeat: warning: nothing sounds in " << printable(opt_.out) << ": every sound it starts is silent\n";
    }
}

}  // namespace

bool export_format_of(const std::string& path, ExportFormat& out) {
    const std::string name = std::filesystem::path(path).filename().string();
    const size_t dot = name.rfind('.');
    if (dot == std::string::npos || dot == 0) return false;
    const std::string ext = lower(name.substr(dot));
    struct Ext {
        const char* ext;
        ExportFormat format;
    };
    for (const Ext e : {Ext{".wav", ExportFormat::wav}, Ext{".flac", ExportFormat::flac}, Ext{".ogg", ExportFormat::ogg},
                        Ext{".opus", ExportFormat::opus}, Ext{".mp3", ExportFormat::mp3}, Ext{".mid", ExportFormat::mid}})
        if (ext == e.ext) {
            out = e.format;
            return true;
        }
    return false;
}

bool preset_button_kind(std::string_view name, std::string& kind, std::string& error) {
    if (const Preset* p = find_preset(name)) {
        kind = p->kind;
        return true;
    }
    std::string names;
    for (const Preset& p : kPresets) names += (names.empty() ? "" : ", ") + std::string(p.name);
    error = "there is no preset '" + std::string(name) + "': the presets are " + names;
    return false;
}

int run_export(const ExportOptions& opt, const std::string& data_dir, const std::string& builtin_sounds,
               SoundDecoder& decoder, AudioFileWriter& writer, std::ostream& out, std::ostream& err) {
    try {
        return Exporter(opt, data_dir, builtin_sounds, decoder, writer, out, err).run();
    } catch (const std::bad_alloc&) {
        // The temporary file went with the unwinding.
        err << "stepbeat: out of memory while exporting " << printable(opt.out) << "; nothing was written\n";
        return 1;
    }
}

}  // namespace sb
