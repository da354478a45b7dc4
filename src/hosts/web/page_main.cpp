// page_main.cpp: the app in the page, on the web backends (src/platform/web): the
// functions web/page.js calls. Two ways to run:
//   - live: the page's canvas, pointer, audio, dialog and stored files; page.js calls
//     sb_page_tick() from its animation frames with the audio clock's reading, and the
//     frames due run at their ideal starts;
//   - scripted (index.html?script=TEXT&frames=N): the headless run of the desktop's
//     `--headless --script script --frames N --trace trace`, in virtual time, on a fresh
//     in-memory data directory; its trace and messages are the desktop's, byte for byte.
#include <emscripten/emscripten.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <functional>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "app/app.hpp"
#include "app/beat_exports.hpp"
#include "app/between_frames.hpp"
#include "app/cli.hpp"
#include "app/headless_run.hpp"
#include "app/mixer_sounds.hpp"
#include "app/paths.hpp"
#include "app/script_driver.hpp"
#include "app/session.hpp"
#include "app/trace.hpp"
#include "hosts/web/no_writer.hpp"
#include "hosts/web/page_between.hpp"
#include "model/step_ids.hpp"
#include "model/tempo.hpp"
#include "platform/file_storage.hpp"
#include "platform/headless/headless_services.hpp"
#include "platform/headless/recording_canvas.hpp"
#include "platform/headless/script.hpp"
#include "platform/value.hpp"
#include "platform/wav_reader.hpp"
#include "platform/web/tick_pacer.hpp"
#include "platform/web/web_audio.hpp"
#include "platform/web/web_canvas.hpp"
#include "platform/web/web_input.hpp"
#include "platform/web/web_services.hpp"
#include "platform/web/web_sounds.hpp"
#include "platform/web/web_storage.hpp"
#include "platform/web/web_js.hpp"
#include "saves/beat_code.hpp"
#include "saves/save_slot.hpp"
#include "saves/slot_file.hpp"
#include "shell/art.hpp"
#include "sounds/sound_bank.hpp"
#include "sounds/sound_table.hpp"

namespace {

using namespace sb;
using namespace sb::web;

// The longest scripted run the page takes: its trace stays in the page's memory (a
// phone's included) as text and as the download. At the 18 KB a frame of the busiest
// screens it stays under what page.js keeps (TRACE_LIMIT), which bounds the rest.
constexpr long long kPageMaxFrames = 7500;

// Where the page mounts its IndexedDB directory, and where the built-in sounds are said
// to lie (the page fetches sounds/<name>.wav beside index.html).
constexpr const char* kDataDir = "/data";
constexpr const char* kSoundsDir = "/sounds";
// The user's own sounds, beside the slots in the IndexedDB directory: sndN.<the picked
// file's own extension>. The page decodes each at start-up and hands it over as
// sndN.wav, the name the sound folder reads first.
constexpr const char* kUserSoundsDir = "/data/sounds";

// Why a file stored now would not outlive a reload ("" when it would), in short for a card.
std::string page_storage_not_kept() { return sbw_storage_kept() ? "" : "storage is off"; }

// The user's own sounds in the page: a request opens the file picker; the file the user
// picks comes back decoded by the browser (sb_own_sound_file) and is checked by the sound
// folder's rules (load_own_sound), kept in the data directory under the sound's name
// (written whole, then renamed) and handed to the mixer; the data directory is written
// back to IndexedDB as after a save (each file written or removed, by its path). A restore
// removes the file and has the page fetch the built-in sound again. A file that is
// refused changes nothing.
class PageOwnSounds final : public OwnSounds {
public:
    // `replaced`: told of each new sound before the mixer takes it (the page's worklet,
    // when it is the output, plays from its own mixer).
    using Replaced = std::function<void(int asset, const std::vector<float>& samples)>;
    // `stored`: told the path of each file kept or removed.
    using Stored = std::function<void(const std::string& path)>;
    PageOwnSounds(Mixer& mixer, Stored stored, Replaced replaced)
        : mixer_(mixer), stored_(std::move(stored)), replaced_(std::move(replaced)) {}
    std::string request(int asset) override {
        if (asset < 0 || asset >= kSoundCount) return "no sound to replace";
        asked_ = asset;
        sbw_own_sound_pick(asset);
        return "choose a sound file";
    }
    void restore(int asset) override {
        if (asset < 0 || asset >= kSoundCount) return;
        const std::string name(asset_name(asset));
        std::error_code ec;
        std::vector<std::string> removed;
        for (const auto& e : std::filesystem::directory_iterator(kUserSoundsDir, ec))
            if (e.path().stem() == name) removed.push_back(e.path().string());
        for (const std::string& p : removed)
            if (std::filesystem::remove(p, ec) && stored_) stored_(p);
        sbw_own_sound_builtin(asset);
    }
    bool poll(OwnSoundOutcome& out) override {
        mixer_.collect();
        if (outcomes_.empty()) return false;
        out = std::move(outcomes_.front());
        outcomes_.pop_front();
        return true;
    }

    // The file the user picked for `asset`: its name, its bytes (null when not read: too
    // large or empty) and its samples as the browser decoded them (channels 0: it could
    // not).
    void picked(int asset, const std::string& file, const uint8_t* bytes, std::uintmax_t size, DecodedSound sound) {
        if (asset != asked_) return;  // a pick for a request replaced since
        asked_ = -1;
        DecodedFiles one;
        one.add("/picked", std::move(sound));
        std::vector<float> samples;
        std::string why;
        if (!load_own_sound(one, "/picked", size, mixer_.sample_rate(), samples, why) || !bytes)
            return refuse(asset, file, why.empty() ? "it cannot be read" : why);
        const std::string name(asset_name(asset));
        const std::string ext = extension_of(file);
        std::error_code ec;
        std::filesystem::create_directories(kUserSoundsDir, ec);
        const std::string final_path = std::string(kUserSoundsDir) + "/" + name + ext;
        const std::string temp = std::string(kUserSoundsDir) + "/." + name + ext + ".tmp";
        {
            std::ofstream o(temp, std::ios::binary | std::ios::trunc);
            o.write(reinterpret_cast<const char*>(bytes), static_cast<std::streamsize>(size));
            o.flush();
            if (!o) {
                std::filesystem::remove(temp, ec);
                return refuse(asset, file, "it could not be kept in the page's storage");
            }
        }
        std::filesystem::rename(temp, final_path, ec);
        if (ec) {
            std::filesystem::remove(temp, ec);
            return refuse(asset, file, "it could not be kept in the page's storage");
        }
        // Only the file just kept is the sound's.
        std::vector<std::string> others;
        for (const auto& e : std::filesystem::directory_iterator(kUserSoundsDir, ec))
            if (e.path().stem() == name && e.path().string() != final_path) others.push_back(e.path().string());
        for (const std::string& p : others)
            if (std::filesystem::remove(p, ec) && stored_) stored_(p);
        if (stored_) stored_(final_path);
        swap(asset, std::move(samples));
        files_[final_path] = file;
        // With the browser keeping no files the sound still plays, and the user is told
        // it is gone after this visit.
        if (const std::string why = page_storage_not_kept(); !why.empty())
            return outcomes_.push_back(OwnSoundOutcome{asset, OwnSoundOutcome::Kind::unkept, file, why});
        outcomes_.push_back(OwnSoundOutcome{asset, OwnSoundOutcome::Kind::own, file, {}});
    }

    // The browser did not keep the file at `path` (stored or removed), for `why`: the sound
    // plays what it plays now only until the page closes.
    void not_kept(const std::string& path, const std::string& why) {
        const std::filesystem::path p(path);
        if (p.parent_path() != kUserSoundsDir) return;
        for (int asset = 0; asset < kSoundCount; ++asset) {
            if (p.stem() != asset_name(asset)) continue;
            std::error_code ec;
            const bool there = std::filesystem::exists(p, ec);
            // A file replaced since by another of the sound's is not what plays.
            if (!there && has_own_file(asset)) return;
            const auto named = files_.find(path);
            outcomes_.push_back(OwnSoundOutcome{asset, OwnSoundOutcome::Kind::unkept,
                                                there && named != files_.end() ? named->second : std::string(), why});
            return;
        }
    }

    // The built-in sound of `asset`, fetched and decoded again (channels 0: it could not be).
    void builtin(int asset, DecodedSound sound) {
        DecodedFiles one;
        one.add(std::string(kSoundsDir) + "/" + std::string(asset_name(asset)) + ".wav", std::move(sound));
        std::ostringstream log;
        SoundLoader loader(one, kSoundsDir, "", mixer_.sample_rate(), log);
        swap(asset, loader.load(asset));
        outcomes_.push_back(OwnSoundOutcome{asset, OwnSoundOutcome::Kind::builtin, {}, {}});
    }

private:
    // The picked file's extension as the stored name keeps it: lower case letters and
    // digits, or ".audio".
    static std::string extension_of(const std::string& file) {
        const size_t dot = file.rfind('.');
        std::string ext = dot == std::string::npos || dot == 0 ? "" : file.substr(dot + 1);
        for (char& ch : ext)
            if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
        const bool plain = !ext.empty() && ext.size() <= 5 &&
                           std::all_of(ext.begin(), ext.end(), [](char ch) { return (ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9'); });
        return "." + (plain ? ext : std::string("audio"));
    }
    // A voice of the old sound plays out; new plays take the new one.
    void swap(int asset, std::vector<float> samples) {
        if (replaced_) replaced_(asset, samples);
        mixer_.replace_sound(asset, std::move(samples));
    }
    bool has_own_file(int asset) const {
        std::error_code ec;
        for (const auto& e : std::filesystem::directory_iterator(kUserSoundsDir, ec))
            if (e.path().stem() == asset_name(asset)) return true;
        return false;
    }
    void refuse(int asset, const std::string& file, const std::string& why) {
        outcomes_.push_back(OwnSoundOutcome{asset, OwnSoundOutcome::Kind::refused, file, why});
    }

    Mixer& mixer_;
    Stored stored_;
    Replaced replaced_;
    int asked_ = -1;
    std::unordered_map<std::string, std::string> files_;  // a kept file's path -> the name the user picked
    std::deque<OwnSoundOutcome> outcomes_;
};

// sb_page_tick()'s clock 1: the audio stream's samples (0 is the page's own clock).
constexpr int kStreamClock = 1;

// The app's pictures a band of rows at a time, as app_images() paints them whole.
BandPainter art_bands() {
    static const auto by_name = [] {
        std::unordered_map<std::string, const art::ImageDef*> m;
        for (const art::ImageDef& d : art::image_defs()) m.emplace(d.name, &d);
        return m;
    }();
    const auto def = [](const std::string& name) {
        const auto it = by_name.find(name);
        return it == by_name.end() ? nullptr : it->second;
    };
    return BandPainter{[def](const std::string& name, double scale) {
                           const art::ImageDef* d = def(name);
                           const art::Size s = d ? art::picture_size(*d, scale) : art::Size{};
                           return std::pair{s.w, s.h};
                       },
                       [def](const std::string& name, double scale, int row0, int rows) {
                           const art::ImageDef* d = def(name);
                           return d ? art::paint_rows(*d, scale, row0, rows) : Picture{};
                       }};
}

// The first screen's pictures, painted ahead of the first frame: the start-up screen's
// own, and any other the world's elements wear as it stands (no element is asked to draw).
std::vector<std::string> first_screen_images(const World& world) {
    art::ImageDefs startup;
    art::add_startup_images(startup);
    std::vector<std::string> names;
    for (const art::ImageDef& d : startup) names.push_back(d.name);
    for (const auto& e : world.elements())
        if (!e->dead() && !e->image.empty()) names.push_back(e->image.str());
    return names;
}

// How much later than its ideal start a frame may run: the page runs frames on animation
// frames, up to one display refresh after their start (60 Hz).
constexpr int64_t kAnimationFrameRoom = audio_settings::kSampleRate / 60;

// The prompt as the app sees it, keeping each answer the app was given (for the page's
// checks of its dialog).
class AnsweredPrompt final : public Prompt {
public:
    explicit AnsweredPrompt(WebPrompt& inner) : inner_(inner) {}
    int open(const std::string& q, const std::string& def) override { return inner_.open(q, def); }
    bool poll(PromptResult& out) override {
        if (!inner_.poll(out)) return false;
        given.push_back(out);
        return true;
    }
    std::vector<PromptResult> given;

private:
    WebPrompt& inner_;
};


// Where the page's exports go: made in its memory by the desktop's exporter, from the
// sound files page.js put in kSoundsDir as fetched (read by the core, as the desktop's
// decoder reads them, so that the WAV is the desktop's byte for byte), then offered to
// the user and removed.
class PageExports final : public Exports {
public:
    PageExports()
        : inner_([] { return ExportPlace{"/exports", ""}; }, kDataDir, kSoundsDir, decoder_, writer_, std::cerr) {}
    ExportResult export_beat(const std::string& code) override {
        // Emscripten's umask is 0777, which would leave the files no permission at all
        // (an export takes the user's umask): the usual one while it writes.
        const mode_t mask = ::umask(022);
        ExportResult r = inner_.export_beat(code);
        ::umask(mask);
        if (r.written.size() != 2) return r;
        const std::string wav = "/exports/" + r.written[0], mid = "/exports/" + r.written[1];
        const bool shared = sbw_export_offer(wav.c_str(), mid.c_str()) == 1;
        r.said = shared ? "Shared " + r.written[0] : "Downloaded " + r.written[0];
        return r;
    }

private:
    PcmWavDecoder decoder_;
    NoWriter writer_;
    BeatExports inner_;
};

std::string script_line(long long frame, const PointerEvent& ev) {
    switch (ev.type) {
        case PointerEvent::Type::press:
            return std::to_string(frame) + " press " + format_number(ev.x) + " " + format_number(ev.y) + "\n";
        case PointerEvent::Type::move:
            return std::to_string(frame) + " move " + format_number(ev.x) + " " + format_number(ev.y) + "\n";
        case PointerEvent::Type::release: return std::to_string(frame) + " release\n";
    }
    return {};
}

class Page {
public:
    Page()
        : files_(kDataDir, std::cerr),
          storage_(
              files_, [](const std::string& name) { sbw_storage_sync((std::string(kDataDir) + "/" + name).c_str()); },
              [] { return page_storage_not_kept(); }),
          canvas_(app_images(), art_bands()),
          recording_(canvas_),
          tapped_(&audio_),
          answered_(prompt_),
          own_sounds_(audio_.mixer(), [](const std::string& path) { sbw_storage_sync(path.c_str()); },
                      [this](int asset, const std::vector<float>& samples) { sound_replaced(asset, samples); }),
          services_{tapped_, storage_, answered_, links_, ads_, display_, &exports_, &own_sounds_},
          session_(services_, Script{}, "", [this](bool ok, const std::string& text) {
              return prompt_.answered(prompt_.open_id(), ok, text);
          }),
          input_(session_.app().engine(), prompt_),
          pacer_(audio_settings::kSampleRate) {
        canvas_.set_clear_colour(art::theme::kBg);
        if (!files_.usable()) std::cerr << cannot_use_data_dir(files_.dir(), data_dir_problem(files_.dir()));
        // What the page was given, as a script, while it traces: the same frames run natively
        // give the same app.
        input_.on_queue = [this](const PointerEvent& ev) {
            if (tracing_) input_log_ += script_line(session_.frames_run(), ev);
        };
        // Every sound's place exists before the stream starts: the sounds come in while it
        // plays, and a voice holds on to its sound's place.
        make_sound_places(audio_.mixer());
        session_.start();
    }

    // Sound `asset`, as the page has made or decoded it (in `files`), or the user's own
    // that the data directory keeps (handed over first, under kUserSoundsDir): into the
    // mixer here, or kept for the page to hand to its worklet (bank()). The page hands the
    // sounds over one by one, the rhythm's own first, and the stream may already run: a
    // sound that is not in yet plays as silence. Each sound's place in the mixer is made
    // before the stream starts (the constructor), and each is set once, so that no voice's
    // sound moves; one the user has replaced meanwhile keeps the user's.
    void load_sound(SoundDecoder& files, int asset, bool keep) {
        if (asset < 0 || asset >= kAssetCount || replaced_[static_cast<size_t>(asset)]) return;
        if (!loader_)
            loader_ = std::make_unique<SoundLoader>(files, kSoundsDir, kUserSoundsDir, audio_.mixer().sample_rate(),
                                                    std::cerr);
        std::vector<float> samples = loader_->load(asset);
        if (keep)
            bank_.sounds[static_cast<size_t>(asset)].samples = std::move(samples);
        else
            audio_.mixer().set_sound(asset, std::move(samples));
    }
    const SoundBank& bank() const { return bank_; }
    void drop_bank() { bank_ = SoundBank(); }
    // The user's sound for `asset`, as the mixer here takes it: a sound kept for the worklet
    // and not handed over yet becomes it, the worklet is given it (sbw_sound_replaced: the
    // page posts it when the worklet is its output), and the one made later for the place
    // is not put in over it.
    void sound_replaced(int asset, const std::vector<float>& samples) {
        if (asset < 0 || asset >= kAssetCount) return;
        replaced_[static_cast<size_t>(asset)] = true;
        auto& kept = bank_.sounds[static_cast<size_t>(asset)].samples;
        if (!kept.empty()) kept = samples;
        sbw_sound_replaced(asset, samples.data(), static_cast<int>(samples.size()));
    }
    // The kept sounds into the mixer here after all (the worklet could not be made).
    void sounds_to_mixer() {
        sounds_into_mixer(bank_, audio_.mixer());
        drop_bank();
    }

    // The assets in the order the page should make them: the rhythm's tracks' sounds (the
    // first `rhythm` of them), then every other one.
    std::vector<int> sound_order(size_t& rhythm) {
        std::vector<int> order;
        GlobalState& st = session_.app().state();
        for (int t = 1; t <= kTracks; ++t) {
            const double v = st.sndd(t);
            if (sound_index_valid(v) && std::find(order.begin(), order.end(), static_cast<int>(v)) == order.end())
                order.push_back(static_cast<int>(v));
        }
        rhythm = order.size();
        for (int asset = 0; asset < kAssetCount; ++asset)
            if (std::find(order.begin(), order.end(), asset) == order.end()) order.push_back(asset);
        return order;
    }

    void set_view(double scale, double ox, double oy) {
        canvas_.set_view(scale, ox, oy);
        input_.set_view(scale, ox, oy);
    }

    // Runs the frames due by `now`, then shows the refresh: the playhead where `now` puts
    // it in the frame after the last, a press that waits lit (page_between.hpp).
    int tick(double now, int clock) {
        between_.take_waiting_press(session_.app());
        const int ran = pacer_.tick(now, clock, [this] { return session_.app().frame_rate(); }, [this, clock](double start) {
            if (held()) return true;
            // A frame on the page's own clock while the stream runs (its clock stopped and
            // not back yet) has no place on the stream: its sounds start as soon as they can.
            const int64_t onset = clock == kStreamClock || !audio_.running()
                                      ? onset_sample(start, audio_.latency())
                                      : audio_.mixer().time() + audio_.latency();
            audio_.set_frame_onset(onset);
            // How much room the onset left before the mixer here reaches it: below 0, late.
            // (The worklet measures its own, as the plays arrive there.)
            if (audio_.running() && audio_.output() == WebAudio::Output::here)
                slack_ = std::min(slack_, onset - audio_.mixer().time());
            // The texts are kept for a trace; the page alone is spared the other screens.
            session_.frame(tracing_ ? static_cast<Canvas&>(recording_) : canvas_);
            between_.after_frame(session_.app());
            frame_start_ = start;
            std::vector<int> plays = tapped_.take();
            if (logging_onsets_ && audio_.running() && !plays.empty())
                onset_log_ += std::to_string(session_.frames_run() - 1) + " " + std::to_string(onset) + " " +
                              std::to_string(pacer_.resyncs()) + "\n";
            if (tracing_) {
                std::ostringstream line;
                write_trace_line(line, session_.app(), FrameRecord{std::move(plays), {}, &recording_.texts});
                trace_ += line.str();
            }
            return true;
        });
        show_refresh(now);
        return ran;
    }

    // A held page (a test's hold_after) shows its last frame with the playhead where the
    // frame put it: time stands still for the app.
    bool held() const { return hold_after_ >= 0 && session_.frames_run() > hold_after_; }

    void show_refresh(double now) {
        const double period = pacer_.deadline() - frame_start_;
        show_at(held() || !(period > 0) ? 0 : (now - frame_start_) / period);
    }
    void show_at(double fraction) {
        fraction_ = fraction;
        const PageBetween::Look l = between_.look(session_.app(), fraction);
        canvas_.show(l.moved, l.dx, l.marks, kPressMark);
    }
    // A finger just went down: its press is lit at once, in the drawing the browser is
    // about to show, rather than at the animation frame after it (a refresh later).
    void show_press() {
        between_.take_waiting_press(session_.app());
        show_at(fraction_);
    }

    void play_pause() {
        double sx = 0, sy = 0;
        if (!input_.is_down() && !prompt_.active() && screen_centre(session_.app().world(), "stop_play_o", sx, sy))
            input_.tap(sx, sy);
    }

    // The phone's back: the shown screen's Back button tapped, as a hand taps it; false
    // where the screen has none (the sequencer, the start-up screen) or a finger or the
    // prompt is busy.
    bool back() {
        if (input_.is_down() || prompt_.active()) return false;
        double sx = 0, sy = 0;
        for (const char* kind : {"go_to_main_room", "go_to_main_o"})
            if (screen_centre(session_.app().world(), kind, sx, sy)) {
                input_.tap(sx, sy);
                return true;
            }
        return false;
    }

    WebCanvas& canvas() { return canvas_; }
    WebAudio& audio() { return audio_; }
    PageOwnSounds& own_sounds() { return own_sounds_; }
    WebInput& input() { return input_; }
    WebPrompt& prompt() { return prompt_; }
    AnsweredPrompt& answered() { return answered_; }
    Session& session() { return session_; }
    Storage& storage() { return storage_; }
    const TickPacer& pacer() const { return pacer_; }
    // The least room any frame's onset had before the mixer reached it (samples).
    int64_t slack() const { return slack_; }
    const std::string& input_log() const { return input_log_; }
    void hold_after(long long frame) { hold_after_ = frame; }
    void trace(bool on) { tracing_ = on; }
    std::string take_trace() { return std::exchange(trace_, {}); }
    // While on: "FRAME ONSET RESYNCS" for each frame that started sounds, the onset being
    // the stream sample they start on and RESYNCS the pacer's count so far.
    void log_onsets(bool on) { logging_onsets_ = on; }
    std::string take_onsets() { return std::exchange(onset_log_, {}); }

private:
    FileStorage files_;
    SyncedStorage storage_;
    std::unique_ptr<SoundLoader> loader_;
    WebCanvas canvas_;
    RecordingCanvas recording_;
    WebAudio audio_;
    TappedAudio tapped_;
    WebPrompt prompt_;
    AnsweredPrompt answered_;
    PageOwnSounds own_sounds_;
    WebLinks links_;
    NoAds ads_;
    WebDisplay display_;
    PageExports exports_;
    Services services_;
    Session session_;
    WebInput input_;
    TickPacer pacer_;
    PageBetween between_;
    double frame_start_ = 0;  // the last frame's ideal start on the pacer's clock
    double fraction_ = 0;     // of the frame after it, at the last refresh
    SoundBank bank_;
    std::array<bool, kAssetCount> replaced_{};  // assets the user's sound has replaced since start-up
    std::string input_log_;
    long long hold_after_ = -1;
    int64_t slack_ = INT64_MAX;
    bool tracing_ = false;
    std::string trace_;
    bool logging_onsets_ = false;
    std::string onset_log_;
};

DecodedFiles g_sounds;
std::unique_ptr<Page> g_page;
std::string g_text;  // what the last call handed out as a string
int g_runs = 0;

const char* hand_out(std::string s) {
    g_text = std::move(s);
    return g_text.c_str();
}

// Samples the page decoded (null, or no frames: it could not).
DecodedSound decoded(const float* samples, int frames, int channels, int rate) {
    DecodedSound s;
    s.channels = samples && frames > 0 ? channels : 0;
    s.rate = rate;
    if (s.channels > 0) s.samples.assign(samples, samples + static_cast<size_t>(frames) * static_cast<size_t>(channels));
    return s;
}

}  // namespace

extern "C" {

// --- scripted runs ---------------------------------------------------------------------

// Runs `script` as `stepbeat --headless --script script [--frames N] --trace trace` would,
// in a fresh directory of its own; returns the exit status. Its messages are then in
// sb_scripted_messages(). The trace is no file: the page streams it out as it is written
// (page.traceSink), keeping at most what its memory allows.
EMSCRIPTEN_KEEPALIVE int sb_scripted_run(const char* script, const char* frames) {
    const std::string dir = "/run" + std::to_string(++g_runs);
    std::ostringstream err;
    if (::mkdir(dir.c_str(), 0700) != 0 || ::chdir(dir.c_str()) != 0) {
        hand_out("stepbeat: cannot make the run's directory " + dir + "\n");
        return 2;
    }
    {
        std::ofstream f("script", std::ios::binary);
        f << script;
    }
    std::vector<std::string> args{"--headless", "--script", "script", "--trace", "trace", "--data", "data"};
    if (frames) {
        args.emplace_back("--frames");
        args.emplace_back(frames);
    }
    CommandLine cl;
    std::string error;
    if (!parse_command_line(args, cl, error)) {
        // One line, as a terminal shows it; the usage block is the desktop's --help.
        hand_out("stepbeat: " + error + "\n");
        return 2;
    }
    // The run's length as run_headless takes it. A script that does not parse is left to the
    // run, which says what is wrong with it as the desktop does.
    Script parsed;
    std::string why;
    if (parse_script(script, "script", parsed, why)) {
        const long long n = cl.run.frames >= 0 ? cl.run.frames : parsed.last_frame() + 2;
        if (n > kPageMaxFrames) {
            hand_out("stepbeat: the page runs at most " + std::to_string(kPageMaxFrames) +
                     " frames, as it keeps the whole trace in memory; this run has " + std::to_string(n) +
                     " (stepbeat --headless runs any length)\n");
            return 2;
        }
    }
    if (!sbw_trace_sink((dir + "/trace").c_str())) {
        hand_out("stepbeat: cannot open the page's trace\n");
        return 2;
    }
    FileStorage storage(cl.data, err);
    if (!storage.usable()) err << cannot_use_data_dir(storage.dir(), data_dir_problem(storage.dir()));
    // As the desktop's headless run: the saves screen's export into the data directory.
    PcmWavDecoder decoder;
    NoWriter writer;
    BeatExports exports([&cl] { return ExportPlace{cl.data + "/exports", "exports"}; }, cl.data, kSoundsDir, decoder,
                        writer, err);
    const int status = run_headless(cl.run, storage, nullptr, err, &exports);
    hand_out(err.str());
    return status;
}

EMSCRIPTEN_KEEPALIVE const char* sb_scripted_messages() { return g_text.c_str(); }

// --- the live page ---------------------------------------------------------------------

// The sounds: the page makes them in a worker with the desktop's generator, in the order
// sb_sound_order() gives ("2 3 4;0 1 5 ...": asset numbers, the rhythm's own before the
// ';', the rest after it), and hands each one's samples to
// sb_sound_add() under its path (/sounds/snd3.wav), then sb_page_sound() puts it into the
// mixer. The app runs meanwhile: its first frames need no sound.
EMSCRIPTEN_KEEPALIVE const char* sb_sound_order() {
    std::string s;
    if (g_page) {
        size_t rhythm = 0;
        const std::vector<int> order = g_page->sound_order(rhythm);
        for (size_t i = 0; i < order.size(); ++i)
            s += (i == rhythm ? ";" : i ? " " : "") + std::to_string(order[i]);
    }
    return hand_out(s);
}

// The path the app reads asset `asset` from.
EMSCRIPTEN_KEEPALIVE const char* sb_sound_path(int asset) {
    return hand_out(asset >= 0 && asset < kAssetCount
                        ? std::string(kSoundsDir) + "/" + std::string(asset_name(asset)) + ".wav"
                        : std::string());
}

EMSCRIPTEN_KEEPALIVE void sb_sound_add(const char* path, const float* samples, int frames, int channels, int rate) {
    DecodedSound s;
    s.channels = channels;
    s.rate = rate;
    if (samples && frames > 0 && channels > 0)
        s.samples.assign(samples, samples + static_cast<size_t>(frames) * static_cast<size_t>(channels));
    g_sounds.add(path, std::move(s));
}

// `keep`: for the worklet (see sb_sound_frames), else straight into the mixer here.
EMSCRIPTEN_KEEPALIVE void sb_page_sound(int asset, int keep) {
    if (!g_page || asset < 0 || asset >= kAssetCount) return;
    g_page->load_sound(g_sounds, asset, keep != 0);
    g_sounds.drop(std::string(kSoundsDir) + "/" + std::string(asset_name(asset)) + ".wav");  // the mixer has its own copy
}

EMSCRIPTEN_KEEPALIVE void sb_page_start(double scale, double ox, double oy) {
    g_page = std::make_unique<Page>();
    g_page->set_view(scale, ox, oy);
    g_page->canvas().paint_first(first_screen_images(g_page->session().app().world()));
}

// A rhythm from the page's address (#beat=CODE), opened when the sequencer first shows.
EMSCRIPTEN_KEEPALIVE void sb_page_open(const char* link) {
    if (g_page && link) g_page->session().app().history().opened = link;
}

// How many sounds the app has (asset numbers 0 to this, less one).
EMSCRIPTEN_KEEPALIVE int sb_sound_count() { return kAssetCount; }

// The sounds kept for the worklet (sb_page_sound with keep 1): the page copies each out
// (sb_sound_frames, sb_sound_samples), then calls sb_sound_release(), or
// sb_sound_to_mixer() when there is no worklet after all.
EMSCRIPTEN_KEEPALIVE int sb_sound_frames(int asset) {
    if (!g_page || asset < 0 || static_cast<size_t>(asset) >= g_page->bank().sounds.size()) return 0;
    return static_cast<int>(g_page->bank().sounds[static_cast<size_t>(asset)].samples.size());
}

EMSCRIPTEN_KEEPALIVE const float* sb_sound_samples(int asset) {
    if (sb_sound_frames(asset) == 0) return nullptr;
    return g_page->bank().sounds[static_cast<size_t>(asset)].samples.data();
}

EMSCRIPTEN_KEEPALIVE void sb_sound_release() {
    if (g_page) g_page->drop_bank();
}

EMSCRIPTEN_KEEPALIVE void sb_sound_to_mixer() {
    if (g_page) g_page->sounds_to_mixer();
}

// The file the user picked for asset's sound (web/own_sounds.js): its name, its bytes
// (null when not read), its size, and the samples the browser decoded (null: it could not).
EMSCRIPTEN_KEEPALIVE void sb_own_sound_file(int asset, const char* name, const uint8_t* bytes, double size,
                                            const float* samples, int frames, int channels, int rate) {
    if (!g_page) return;
    g_page->own_sounds().picked(asset, name ? name : "", bytes, size > 0 ? static_cast<std::uintmax_t>(size) : 0,
                                decoded(samples, frames, channels, rate));
}

// The built-in sound of asset, fetched and decoded again (null: it could not be).
EMSCRIPTEN_KEEPALIVE void sb_own_sound_builtin(int asset, const float* samples, int frames, int channels, int rate) {
    if (g_page) g_page->own_sounds().builtin(asset, decoded(samples, frames, channels, rate));
}

// Where the user's own sounds are kept, for the page's start-up to read them.
EMSCRIPTEN_KEEPALIVE const char* sb_own_sounds_dir() { return kUserSoundsDir; }

EMSCRIPTEN_KEEPALIVE void sb_page_view(double scale, double ox, double oy) {
    if (g_page) g_page->set_view(scale, ox, oy);
}

// Runs the frames due by `now` (samples on clock `clock`: 0 the page's own, 1 the audio
// stream's); returns how many ran.
EMSCRIPTEN_KEEPALIVE int sb_page_tick(double now, int clock) { return g_page ? g_page->tick(now, clock) : 0; }

// Paints pictures ahead for about budget_ms (the first screen's alone with `first`); 0 when
// none is left to paint.
EMSCRIPTEN_KEEPALIVE int sb_page_warm_up(double budget_ms, int first) {
    return g_page && g_page->canvas().warm_up(budget_ms, first != 0) ? 1 : 0;
}

// The primary pointer, in canvas device pixels: 0 down, 1 move, 2 up, 3 cancelled.
EMSCRIPTEN_KEEPALIVE void sb_pointer(int kind, double px, double py) {
    if (!g_page) return;
    WebInput& in = g_page->input();
    switch (kind) {
        case 0:
            in.down(px, py);
            g_page->show_press();
            break;
        case 1: in.move(px, py); break;
        case 2: in.up(); break;
        default: in.cancel(); break;
    }
}

// The page's stored slot files changed under the app (another tab saved): every slot reads
// its file again.
EMSCRIPTEN_KEEPALIVE void sb_slots_reread() {
    if (g_page) reread_save_slots(g_page->session().app().world());
}

// The slot files' paths, one a line: what another tab's saves may have changed.
EMSCRIPTEN_KEEPALIVE const char* sb_slot_files() {
    std::string out;
    for (int n = 1; n <= kSlotCount; ++n) out += std::string(kDataDir) + "/" + slot_file_name(n) + "\n";
    return hand_out(out);
}

// The keyboard's Space: a tap on play/pause where it stands, on the sequencer screen only.
EMSCRIPTEN_KEEPALIVE void sb_key_play_pause() {
    if (g_page) g_page->play_pause();
}

// The phone's back key: 1 when the shown screen went back (see Page::back).
EMSCRIPTEN_KEEPALIVE int sb_key_back() { return g_page && g_page->back() ? 1 : 0; }

EMSCRIPTEN_KEEPALIVE void sb_prompt_answer(int id, int ok, const char* text) {
    if (g_page) g_page->prompt().answered(id, ok != 0, text ? text : "");
}

// The page could not write the file at `path` back to IndexedDB (a full quota): it is kept
// to be written with the next one, and a slot's card says NOT SAVED with the reason.
EMSCRIPTEN_KEEPALIVE void sb_storage_not_kept(const char* path, const char* reason) {
    if (!g_page || !path) return;
    const std::string p = path, dir = std::string(kDataDir) + "/";
    for (int n = 1; n <= kSlotCount; ++n) {
        if (p != dir + slot_file_name(n)) continue;
        for (Element* e : g_page->session().app().world().find_all("save" + std::to_string(n) + "_o"))
            if (auto* slot = dynamic_cast<SaveSlot*>(e)) slot->not_kept(reason ? reason : "");
    }
    g_page->own_sounds().not_kept(p, reason ? reason : "");
}

// The audio device runs here, a ScriptProcessor pulling blocks of `block_frames`, the
// first made `ahead` samples before it plays. A frame's sounds start beyond what WebAudio
// may have rendered when the frame runs: a ScriptProcessor keeps up to three more blocks
// ahead of the context's clock (its double buffer and the audio thread's render chunks,
// measured in headless Chromium: up to 1536 samples at 512 a block), a frame runs at the
// first animation frame after its start (up to kAnimationFrameRoom later); one more block
// and the desktop's room for a late wake-up keep it off the edge.
EMSCRIPTEN_KEEPALIVE void sb_audio_start(int block_frames, double ahead) {
    if (g_page)
        g_page->audio().start(WebAudio::Output::here, static_cast<int64_t>(std::ceil(ahead)) +
                                                          4 * int64_t{block_frames} + audio_settings::kWakeUpRoomFrames);
}

// The worklet's stream runs. It renders on the audio thread a device callback at a time
// (`callback` frames, in quanta of `quantum`), and a play posted to it is taken between two
// callbacks: when a frame's plays arrive it may have rendered a callback and the quantum in
// hand past the page's reading of the clock. The frame itself runs at the first animation
// frame after its start (up to kAnimationFrameRoom later), and the desktop's room for a
// late wake-up keeps it off the edge.
EMSCRIPTEN_KEEPALIVE void sb_audio_start_worklet(double callback, int quantum) {
    if (g_page)
        g_page->audio().start(WebAudio::Output::worklet, static_cast<int64_t>(std::ceil(std::max(callback, 0.0))) +
                                                             quantum + kAnimationFrameRoom +
                                                             audio_settings::kWakeUpRoomFrames);
}

// The plays of the frames run since the last call, for the worklet: returns how many; the
// pairs (asset, start sample) are at sb_audio_posted() until the next call.
EMSCRIPTEN_KEEPALIVE int sb_audio_take_posts() { return g_page ? static_cast<int>(g_page->audio().take_posts()) : 0; }
EMSCRIPTEN_KEEPALIVE const double* sb_audio_posted() { return g_page ? g_page->audio().posted() : nullptr; }

// The next block of the mixer's stream, interleaved stereo.
EMSCRIPTEN_KEEPALIVE const float* sb_audio_render(int frames) {
    return g_page ? g_page->audio().render(frames) : nullptr;
}

// The ScriptProcessor's output ramps to silence (on) or back up (off); sb_audio_hushed()
// says when it has reached silence, at the end of a rendered block.
EMSCRIPTEN_KEEPALIVE void sb_audio_hush(int on) {
    if (g_page) g_page->audio().mixer().set_hushed(on != 0);
}
EMSCRIPTEN_KEEPALIVE int sb_audio_hushed() { return g_page && g_page->audio().mixer().hushed() ? 1 : 0; }

// The stream sample the next sb_audio_render() block starts on.
EMSCRIPTEN_KEEPALIVE double sb_audio_time() {
    return g_page ? static_cast<double>(g_page->audio().mixer().time()) : 0;
}

// The onsets of the sounds the frames start, from now on (see Page::log_onsets).
EMSCRIPTEN_KEEPALIVE void sb_page_onsets(int on) {
    if (g_page) g_page->log_onsets(on != 0);
}
EMSCRIPTEN_KEEPALIVE const char* sb_page_take_onsets() { return hand_out(g_page ? g_page->take_onsets() : ""); }

EMSCRIPTEN_KEEPALIVE double sb_page_frames() { return g_page ? static_cast<double>(g_page->session().frames_run()) : 0; }

// The page's input as a script while it traces: each pointer event at the frame it was fed to.
EMSCRIPTEN_KEEPALIVE const char* sb_page_input() { return hand_out(g_page ? g_page->input_log() : ""); }

// The page's look at `fraction` of the frame after the last (for checks on a held page).
EMSCRIPTEN_KEEPALIVE void sb_page_show_at(double fraction) {
    if (g_page) g_page->show_at(fraction);
}

// No frame after `frame` runs until this is called again with -1.
EMSCRIPTEN_KEEPALIVE void sb_page_hold_after(double frame) {
    if (g_page) g_page->hold_after(static_cast<long long>(frame));
}

// A trace line of every frame from now on, as the window's --trace writes them, and a
// record of the input (for index.html?trace: the page keeps all of it until it is taken).
EMSCRIPTEN_KEEPALIVE void sb_page_trace(int on) {
    if (g_page) g_page->trace(on != 0);
}
EMSCRIPTEN_KEEPALIVE const char* sb_page_take_trace() { return hand_out(g_page ? g_page->take_trace() : ""); }

EMSCRIPTEN_KEEPALIVE const char* sb_page_stats() {
    if (!g_page) return "{}";
    const Mixer::Stats m = g_page->audio().mixer().stats();
    return hand_out("{\"frames\": " + std::to_string(g_page->session().frames_run()) +
                    ", \"resyncs\": " + std::to_string(g_page->pacer().resyncs()) +
                    ", \"frame_rate\": " + format_number(g_page->session().app().frame_rate()) +
                    ", \"images\": " + std::to_string(g_page->canvas().uploaded()) +
                    ", \"audio\": " + (g_page->audio().running() ? "true" : "false") +
                    ", \"latency\": " + std::to_string(g_page->audio().latency()) +
                    ", \"slack\": " + (g_page->slack() == INT64_MAX ? "null" : std::to_string(g_page->slack())) +
                    ", \"stream\": " + std::to_string(g_page->audio().mixer().time()) +
                    ", \"voices\": " + std::to_string(m.voices) + ", \"late\": " + std::to_string(m.late) +
                    ", \"dropped\": " + std::to_string(m.dropped) + ", \"lost\": " + std::to_string(m.lost) + "}");
}

// The code of the rhythm on the grid ("" before the sequencer's world is up), kept by the
// page while it is hidden so that a tab the browser discards comes back with it.
EMSCRIPTEN_KEEPALIVE const char* sb_page_code() {
    if (!g_page) return "";
    App& app = g_page->session().app();
    return hand_out(app.world().name() == "main_r" ? encode_beat(app.state(), app.world()) : std::string());
}

// What a screen reader is told: whether the rhythm plays, its tempo level (1..10, 0 for a
// rate that has none) and frame rate, its tracks' sounds by their labels, the screen; and
// for measurements, where the playhead is and where the loop ends (world units).
EMSCRIPTEN_KEEPALIVE const char* sb_page_status() {
    if (!g_page) return "{}";
    App& app = g_page->session().app();
    GlobalState& st = app.state();
    const Element* head = app.world().find("player_o");
    std::string sounds;
    for (int t = 1; t <= kTracks; ++t) {
        const double v = st.sndd(t);
        sounds += std::string(t > 1 ? ", " : "") + "\"" +
                  (sound_index_valid(v) ? std::string(kSoundTable[static_cast<size_t>(v)].label) : std::string()) + "\"";
    }
    return hand_out("{\"playing\": " + std::string(st.on == 0 ? "true" : "false") +
                    ", \"level\": " + format_number(tempo_level(app.frame_rate())) +
                    ", \"fps\": " + format_number(app.frame_rate()) + ", \"sounds\": [" + sounds + "]" +
                    ", \"world\": \"" + app.world().name() + "\", \"camera\": " + format_number(app.world().camera_x) +
                    ", \"playhead\": " + (head ? format_number(head->x) : std::string("null")) +
                    ", \"ending\": " + format_number(st.ending) + "}");
}

// --- the services as an element uses them, for the page's own checks -------------------

EMSCRIPTEN_KEEPALIVE int sb_check_prompt(const char* question, const char* answer) {
    return g_page ? g_page->session().app().services().prompt.open(question, answer) : -1;
}

// The answers the app was given, one a line: "ID ok TEXT" or "ID cancel".
EMSCRIPTEN_KEEPALIVE const char* sb_check_prompt_answers() {
    std::string s;
    if (g_page)
        for (const PromptResult& r : g_page->answered().given)
            s += std::to_string(r.id) + (r.ok ? " ok " + r.text : " cancel") + "\n";
    return hand_out(s);
}

// Picture `name` painted whole beside the one painted ahead (WebCanvas::upload_whole_copy):
// its own id, or -1.
EMSCRIPTEN_KEEPALIVE int sb_check_paint_whole(const char* name) {
    return g_page ? g_page->canvas().upload_whole_copy(name) : -1;
}

EMSCRIPTEN_KEEPALIVE void sb_check_link(const char* url) {
    if (g_page) g_page->session().app().services().links.open(url);
}

// Saves the rhythm on the screen into slot n under `name`, as the saves screen does.
EMSCRIPTEN_KEEPALIVE int sb_check_save_slot(int n, const char* name) {
    if (!g_page || !slot_valid(n)) return 0;
    App& app = g_page->session().app();
    const StateField* f = state_field("save" + std::to_string(n));
    if (!f) return 0;
    f->set(app.state(), Value(std::string(name)));
    return write_slot_file(app.context(), n) ? 1 : 0;
}

// Why the latest save failed, in short ("" when it did not).
EMSCRIPTEN_KEEPALIVE const char* sb_check_last_failure() {
    return hand_out(g_page ? g_page->storage().last_failure() : "");
}

EMSCRIPTEN_KEEPALIVE const char* sb_check_slot_name(int n) {
    return hand_out(g_page && slot_valid(n) ? read_slot_name(g_page->storage(), n).text() : "");
}

}  // extern "C"
