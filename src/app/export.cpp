#include "app/export.hpp"

#include <unistd.h>

#include <algorithm>
#include <array>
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

namespace {

// check_paths(): OUT is taken and may not be replaced.
const char* const kTaken = "\x01taken";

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
// the writer (none: only measured).
class AudioOut {
public:
    // measure: the true peak is wanted (it costs more than the mixing).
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

// What a pass through the recording found, and how it is cut.
struct Rendered {
    double fps = 0, loop = 0;
    long long loop_len = 0, loops = 0, frames = 0, started = 0;
    int64_t file_end = 0;
    bool by_loops = true, paused = false;
};

// Where each recording frame starts in the file. A frame before the file (k < 0) starts
// where its twin in the file does, as many file lengths earlier as it lies before it.
struct Timeline {
    FrameClock clock;
    long long frames = 0;
    int64_t file_end = 0;
    int64_t sample(long long k) const {
        if (k >= 0) return clock.at(k);
        const long long periods = (-k + frames - 1) / frames;
        return clock.at(k + periods * frames) - periods * file_end;
    }
};

// What the recording is made into. The loop that runs the frames keeps only the frame
// clock: it hands each frame's plays over at their file sample, then says how far the file
// is final.
class Sink {
public:
    virtual ~Sink() = default;
    // The rhythm is in place, before its length is checked.
    virtual void loaded(App& /*app*/) {}
    // The longest sound so far, in samples: how long decays ring into a seamless file's start.
    virtual int64_t longest() const { return 0; }
    // The file of the recording r, whose sample 0 is stream sample `offset`.
    virtual bool open(const Rendered& r, int64_t offset, std::string& why) = 0;
    // A play of recording frame k (before 0: a frame before the file) at file sample `at`.
    virtual void play(long long k, int64_t at, int asset) = 0;
    // Everything before file sample `end` has been played.
    virtual bool until(int64_t /*end*/, std::string& /*why*/) { return true; }
    // The recording is over: the rest of the file, and the file complete.
    virtual bool close(const Rendered& r, std::string& why) = 0;
    // The summary from the file's length on: " = ... started\n".
    virtual void describe(const Rendered& r, std::ostream& line) const = 0;
    // Sounds were started and none of them made a sample that is not 0.
    virtual bool silent() const { return false; }
};

// The mixer the audio device uses, mixed onto blocks, measured (true peak) and written.
class AudioSink final : public Sink {
public:
    // writer null: only mixed and measured. file: where it goes, for the disk's write-back.
    AudioSink(const ExportOptions& opt, const ExportFormat& format, SoundDecoder& decoder, std::string builtin,
              std::string user, std::ostream& log, AudioFileWriter* writer, OutputFile* file, float gain)
        : opt_(opt), format_(format), decoder_(decoder), builtin_(std::move(builtin)), user_(std::move(user)),
          log_(log), writer_(writer), file_(file), gain_(gain) {}

    // Only the sounds the rhythm plays are loaded: its tracks' sounds now, anything else
    // when it first plays (nothing else can, with no hand on the screen).
    void loaded(App& app) override {
        mixer_ = std::make_unique<Mixer>(opt_.rate, audio_settings::kChannels);
        loader_ = std::make_unique<SoundLoader>(decoder_, builtin_, user_, opt_.rate, log_);
        for (int t = 1; t <= kTracks; ++t)
            if (sound_index_valid(app.state().sndd(t))) need(static_cast<int>(app.state().sndd(t)));
    }
    int64_t longest() const override { return *std::max_element(sound_length_.begin(), sound_length_.end()); }
    bool open(const Rendered& r, int64_t offset, std::string& why) override {
        offset_ = offset;
        if (writer_) {
            // A WAV holds 4 GB, six hours at 48 kHz; a longer file is written as RF64.
            const double most_bytes = static_cast<double>(r.file_end + longest()) * audio_settings::kChannels * 2 + 1024;
            AudioFileFormat f = format_.encoding;
            if (f == AudioFileFormat::wav16 && !(most_bytes < 4294967295.0)) f = AudioFileFormat::rf64_16;
            // A WAV is the core's own bytes, whatever the host: the page's export equals the
            // desktop's. The host's writer writes the rest.
            if (f == AudioFileFormat::wav16) writer_ = &wav_writer_;
            if (!writer_->open(file_->temp_path(), opt_.rate, audio_settings::kChannels, f, why)) return false;
        }
        out_ = std::make_unique<AudioOut>(*mixer_, writer_, offset, file_, gain_, format_.headroom);
        return true;
    }
    void play(long long k, int64_t at, int asset) override {
        need(asset);
        mixer_->play(asset, at + offset_);
        if (k >= 0 && asset >= 0 && asset < kAssetCount)
            rings_to_ = std::max(rings_to_, at + sound_length_[static_cast<size_t>(asset)]);
    }
    bool until(int64_t end, std::string& why) override { return out_->render_to(end + offset_, why); }
    bool close(const Rendered& r, std::string& why) override {
        tail_ = opt_.seamless ? 0 : std::max<int64_t>(0, rings_to_ - r.file_end);
        if (!out_->render_to(r.file_end + tail_ + offset_, why) || !out_->flush(why)) return false;
        if (writer_ && !writer_->close(why)) return false;
        return true;
    }
    void describe(const Rendered& r, std::ostream& line) const override;
    bool silent() const override { return out_ && !out_->heard(); }
    // Of the samples written, after the gain; measured only for a format with headroom.
    double true_peak() const { return out_->true_peak(); }

private:
    void need(int asset) {
        if (asset < 0 || asset >= kAssetCount || loaded_[static_cast<size_t>(asset)]) return;
        std::vector<float> samples = loader_->load(asset);
        sound_length_[static_cast<size_t>(asset)] = static_cast<int64_t>(samples.size());
        mixer_->set_sound(asset, std::move(samples));
        loaded_[static_cast<size_t>(asset)] = true;
    }

    const ExportOptions& opt_;
    const ExportFormat& format_;
    SoundDecoder& decoder_;
    std::string builtin_, user_;
    std::ostream& log_;
    AudioFileWriter* writer_;
    OutputFile* file_;
    float gain_;
    std::unique_ptr<Mixer> mixer_;
    std::unique_ptr<SoundLoader> loader_;
    std::array<int64_t, kAssetCount> sound_length_{};
    std::array<bool, kAssetCount> loaded_{};
    PcmWavWriter wav_writer_;
    std::unique_ptr<AudioOut> out_;
    int64_t offset_ = 0;   // stream sample of file sample 0
    int64_t rings_to_ = 0;  // where the last sound the file starts has died away
    int64_t tail_ = 0;
};

void AudioSink::describe(const Rendered& r, std::ostream& line) const {
    line << " = " << r.file_end << " samples at " << opt_.rate << " Hz";
    if (opt_.seamless) {
        const int64_t ring = std::max<int64_t>(0, rings_to_ - r.file_end);
        line << ", seamless: " << duration(static_cast<double>(ring) / opt_.rate) << " (" << ring
             << " samples) of decays mixed onto the start" << format_.seamless_note;
    } else {
        line << ", then a tail of " << duration(static_cast<double>(tail_) / opt_.rate) << " (" << tail_
             << " samples) as the last sounds ring out";
    }
    if (format_.headroom) {
        line << "; true peak " << decimal(20 * std::log10(std::max(true_peak(), 1e-10)), 1) << " dBTP";
        if (gain_ < 1)
            line << ", lowered by " << decimal(-20 * std::log10(gain_), 1) << " dB to leave lossy decoders "
                 << decimal(-20 * std::log10(kLossyTruePeak), 0) << " dB of headroom";
    }
    line << "; " << r.started << (r.started == 1 ? " sound" : " sounds") << " started\n";
}

// One note a play on channel 10, a frame 6 ticks.
class MidiSink final : public Sink {
public:
    MidiSink(const ExportOptions& opt, OutputFile& file) : opt_(opt), file_(file) {}
    bool open(const Rendered& r, int64_t, std::string& why) override {
        const auto us = static_cast<uint32_t>(std::llround(kFramesPerQuarter * 1e6 / r.fps));
        return writer_.open(file_.temp_path(), "stepbeat", us, why);
    }
    void play(long long k, int64_t, int asset) override {
        if (k >= 0 && asset >= 0 && asset < kSoundCount)
            writer_.hit(k * kTicksPerFrame, kSoundTable[static_cast<size_t>(asset)].gm_note, kMidiVelocity,
                        kTicksPerFrame);
    }
    bool close(const Rendered& r, std::string& why) override { return writer_.close(end_tick(r), why); }
    void describe(const Rendered& r, std::ostream& line) const override {
        line << " = " << end_tick(r) << " ticks at " << MidiDrumWriter::kTicksPerQuarter << " a quarter note, "
             << decimal(r.fps * 60 / kFramesPerQuarter, 3) << " BPM; " << r.started
             << (r.started == 1 ? " note" : " notes") << " on channel 10\n";
    }

private:
    int64_t end_tick(const Rendered& r) const {
        return r.by_loops ? r.frames * kTicksPerFrame : std::llround(opt_.seconds * r.fps * kTicksPerFrame);
    }

    const ExportOptions& opt_;
    OutputFile& file_;
    MidiDrumWriter writer_;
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
    std::unique_ptr<AudioSink> audio_sink(std::ostream& log, AudioFileWriter* writer, OutputFile* file, float gain) {
        return std::make_unique<AudioSink>(opt_, *format_, decoder_, builtin_, data_dir_ + "/sounds", log, writer,
                                           file, gain);
    }
    std::unique_ptr<Sink> sink(std::ostream& log, OutputFile& file, float gain) {
        if (format_->sink == ExportSink::midi) return std::make_unique<MidiSink>(opt_, file);
        return audio_sink(log, &writer_, &file, gain);
    }
    // One run of the rhythm from its source to the file's end, into `sink`; the status as
    // run_export gives it.
    int render(Storage& storage, Sink& sink, Rendered& r);
    std::string measure(App& app, Rendered& r) const;
    int cue(HeadlessSession& run, Rendered& r);
    int record(HeadlessSession& run, Sink& sink, Timeline& t, long long first, Rendered& r);
    void summarise(const Rendered& r, const Sink& sink);

    const ExportOptions& opt_;
    std::string data_dir_, builtin_;
    SoundDecoder& decoder_;
    AudioFileWriter& writer_;
    std::ostream& out_;
    std::ostream& err_;

    const ExportFormat* format_ = nullptr;
    Script script_;
    std::string preset_kind_;
    std::unique_ptr<Storage> slot_file_;  // --file
    BeatCode code_;                        // --code
    std::string script_error_;
    NullCanvas canvas_;
    FrameOutput frame_;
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
    format_ = export_format_of(opt_.out);
    if (!format_) return "cannot tell the format of " + opt_.out + ": its name must end in " + export_extensions(" or ");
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

    OutputFile file;
    std::string why;
    if (!file.create(opt_.out, why)) return bad("cannot write " + opt_.out + ": " + why);

    // A lossy file is lowered, if it must be, so that its true peak leaves the decoder
    // room: one pass to measure it, then the pass that writes. The measuring pass stores
    // nothing (a script's save happens once, in the pass that counts) and says nothing
    // the writing pass says again.
    const bool headroom = format_->headroom;
    std::ostream quiet(nullptr);
    Rendered r;
    float gain = 1;
    if (headroom) {
        FileStorage look(data_dir_, quiet, FileStorage::Mode::read_only);
        const std::unique_ptr<AudioSink> probe = audio_sink(err_, nullptr, nullptr, 1);
        if (const int status = render(look, *probe, r); status != 0) return status;
        if (probe->true_peak() > kLossyTruePeak) gain = static_cast<float>(kLossyTruePeak / probe->true_peak());
    }
    FileStorage storage(data_dir_, err_);
    std::unique_ptr<Sink> out = sink(headroom ? quiet : err_, file, gain);
    if (const int status = render(storage, *out, r); status != 0) return status;
    // Where the limiter works hard a codec can overshoot by more than the headroom: the
    // file is read back as a player decodes it and, while it would still clip, written
    // again lower by what it passed (the storage read-only: a script's saves are made).
    for (int tries = 0; headroom && tries < 3; ++tries) {
        double decoded = 0;
        std::string unread;
        if (!decoder_.peak(file.temp_path(), decoded, unread) || decoded <= kDecodedCeiling) break;
        gain = static_cast<float>(gain * kDecodedCeiling * kDecodedMargin / decoded);
        FileStorage again(data_dir_, quiet, FileStorage::Mode::read_only);
        out = sink(quiet, file, gain);
        if (const int status = render(again, *out, r); status != 0) return status;
    }
    if (!file.commit(why, opt_.keep_existing ? OutputFile::Replace::no : OutputFile::Replace::yes))
        return file.taken() ? kExportNameTaken : failed("writing " + opt_.out + " failed: " + why);
    summarise(r, *out);
    return 0;
}

int Exporter::render(Storage& storage, Sink& sink, Rendered& r) {
    r = Rendered{};
    HeadlessSession run(nullptr, storage, script_, opt_.source == ExportSource::script ? opt_.script : "");
    if (const std::string why = prepare(run); !why.empty()) return bad(why);
    sink.loaded(run.app());
    if (const std::string why = measure(run.app(), r); !why.empty()) return bad(why);
    Timeline t{FrameClock(opt_.rate, r.fps), r.frames, 0};
    t.file_end = r.by_loops ? t.clock.at(r.frames) : std::llround(opt_.seconds * opt_.rate);
    r.file_end = t.file_end;

    // Seamless: first as many loops as the longest sound lasts, mixed but not kept, whose
    // decays ring into the file's start as the file's own end does when it repeats. A
    // frame before the file plays where its twin in the file plays, a file's length
    // earlier, so the decays land exactly where they would.
    long long first = 0;
    if (opt_.seamless) {
        const double loop_samples = r.loop * opt_.rate / r.fps;
        first = -static_cast<long long>(std::ceil(static_cast<double>(sink.longest()) / loop_samples)) * r.loop_len;
    }
    const int64_t offset = -t.sample(first);  // stream sample of file sample 0
    if (const int status = cue(run, r); status != 0) return status;
    std::string why;
    if (!sink.open(r, offset, why)) return failed("cannot write " + opt_.out + ": " + why);
    if (const int status = record(run, sink, t, first, r); status != 0) return status;
    if (!sink.close(r, why)) return failed("writing " + opt_.out + " failed: " + why);
    return 0;
}

// How long the recording is, checked before a frame of it runs: "" when it can be made.
std::string Exporter::measure(App& app, Rendered& r) const {
    r.fps = app.frame_rate();
    r.loop = loop_frames(app.state().ending);
    const double fps = r.fps, loop = r.loop;
    const double max_frames = kMaxExportSeconds * fps;
    if (loop > max_frames)
        return "a loop of this rhythm lasts " + duration(loop / fps) + ": an export lasts at most 24 hours";
    r.loop_len = static_cast<long long>(loop);
    r.by_loops = opt_.seconds < 0;
    r.loops = opt_.loops >= 0 ? opt_.loops : kDefaultExportLoops;
    if (r.by_loops && static_cast<double>(r.loops) * loop > max_frames)
        return std::to_string(r.loops) + " loops of " + duration(loop / fps) + " last " +
               duration(static_cast<double>(r.loops) * loop / fps) + ": an export lasts at most 24 hours";
    if (!r.by_loops && opt_.seconds > kMaxExportSeconds) return "an export lasts at most 24 hours (86400 s)";
    // Less than a frame would be a file of no sound at all, whatever the rhythm.
    if (!r.by_loops && opt_.seconds * fps < 1 - 1e-9)
        return "--seconds " + decimal(opt_.seconds, 9) + " is less than one frame: at " + decimal(fps, 3) +
               " fps a frame lasts " + duration(1 / fps);
    r.frames = r.by_loops ? r.loops * r.loop_len : static_cast<long long>(std::ceil(opt_.seconds * fps - 1e-9));
    return "";
}

// The next loop start, at most a loop away, then on to step 1's place: what lies before
// it in the loop sounds at the file's end, as it does when the loop comes round. A paused
// rhythm records from the next frame.
int Exporter::cue(HeadlessSession& run, Rendered& r) {
    App& app = run.app();
    r.paused = app.state().spd == 0;
    if (r.paused) return step(run) ? 0 : bad(script_error_);
    long long waited = 0;
    do {
        if (!step(run)) return bad(script_error_);
        if (++waited > r.loop_len + 1) return failed("the playhead never came back to its start");
    } while (!began_loop(app.world()));
    for (long long i = step1_frame(r.loop_len); i > 0; --i)
        if (!step(run)) return bad(script_error_);
    return 0;
}

// The recording: frame `first` has just run; its plays and every later frame's land on
// their frame's sample.
int Exporter::record(HeadlessSession& run, Sink& sink, Timeline& t, long long first, Rendered& r) {
    std::string why;
    for (long long k = first;; ++k) {
        const int64_t at = t.sample(k);
        for (int asset : frame_.plays) {
            if (k >= 0) ++r.started;
            sink.play(k, at, asset);
        }
        if (!sink.until(std::min(t.sample(k + 1), t.file_end), why))
            return failed("writing " + opt_.out + " failed: " + why);
        if (k + 1 >= t.frames) return 0;
        t.clock.set_fps(k + 1, run.app().frame_rate());
        if (!step(run)) return bad(script_error_);
    }
}

// The summary: what the file holds, and how it was cut.
void Exporter::summarise(const Rendered& r, const Sink& sink) {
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
    sink.describe(r, line);
    out_ << line.str();
    if (r.started == 0) {
        err_ << "stepbeat: warning: nothing sounds in " << printable(opt_.out) << ": "
             << (r.paused ? "the rhythm is paused" : "no step that is on lies before the loop end") << "\n";
    } else if (sink.silent()) {
        err_ << "stepbeat: warning: nothing sounds in " << printable(opt_.out) << ": every sound it starts is silent\n";
    }
}

}  // namespace

const ExportFormat* export_format_of(const std::string& path) {
    const std::string name = std::filesystem::path(path).filename().string();
    const size_t dot = name.rfind('.');
    if (dot == std::string::npos || dot == 0) return nullptr;
    return export_format_with(name.substr(dot));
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
