// headless_services.hpp: backends with no window and no device. They record what the
// app asked of them, for traces and tests; the prompt is answered by whoever drives
// the run (a script's `prompt` line, a test).
#pragma once

#include <deque>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/ads.hpp"
#include "platform/audio.hpp"
#include "platform/display.hpp"
#include "platform/exports.hpp"
#include "platform/headless/call_log.hpp"
#include "platform/links.hpp"
#include "platform/own_sounds.hpp"
#include "platform/prompt.hpp"
#include "platform/services.hpp"
#include "platform/storage.hpp"

namespace sb {

class RecordingAudio final : public Audio {
public:
    void play(int asset) override { plays.push_back(asset); }
    std::vector<int> take() { return std::exchange(plays, {}); }
    std::vector<int> plays;  // since the last take()
};

// Keeps every play, then passes it on (to a real or offline device), for traces.
class TappedAudio final : public Audio {
public:
    explicit TappedAudio(Audio* next) : next_(next) {}
    void play(int asset) override {
        plays.push_back(asset);
        if (next_) next_->play(asset);
    }
    std::vector<int> take() { return std::exchange(plays, {}); }
    std::vector<int> plays;  // since the last take()

private:
    Audio* next_;
};

// Logs every call; with a next backend (a window's), passes each on and reports its
// banner's size.
class RecordingAds final : public Ads {
public:
    explicit RecordingAds(CallLog& log, Ads* next = nullptr) : log_(log), next_(next) {}
    void init(const std::string& interstitial_id, const std::string& app_id) override;
    void load_interstitial() override;
    void show_interstitial() override;
    void add_banner(const std::string& banner_id, int size_code) override;
    // Alone: a standard phone banner in display pixels.
    double banner_width() override { return next_ ? next_->banner_width() : 320; }
    double banner_height() override { return next_ ? next_->banner_height() : 50; }
    void move_banner(double x, double y) override;

private:
    CallLog& log_;
    Ads* next_;
};

class RecordingLinks final : public Links {
public:
    explicit RecordingLinks(CallLog& log, Links* next = nullptr) : log_(log), next_(next) {}
    void open(const std::string& url) override {
        log_.calls.push_back("link " + url);
        if (next_) next_->open(url);
    }
    // Headless, the link is as good as copied: the log holds it.
    std::string share(const std::string& url) override {
        log_.calls.push_back("share " + url);
        return next_ ? next_->share(url) : share_said::kCopied;
    }

private:
    CallLog& log_;
    Links* next_;
};

// Logs each export with the files it wrote ("export a.wav a.mid", or "export failed"),
// passing it on to the host's.
class RecordingExports final : public Exports {
public:
    RecordingExports(CallLog& log, Exports& next) : log_(log), next_(next) {}
    ExportResult export_beat(const std::string& code) override {
        ExportResult r = next_.export_beat(code);
        std::string call = "export";
        for (const std::string& f : r.written) call += " " + f;
        log_.calls.push_back(r.written.empty() ? "export failed" : call);
        return r;
    }

private:
    CallLog& log_;
    Exports& next_;
};

// Logs each request and each outcome the app takes; with a next backend (a window's or
// the page's), passes the requests on and its outcomes back. Alone it says what the
// desktop says and gets no file, and a test hands it outcomes with answer().
class RecordingOwnSounds final : public OwnSounds {
public:
    explicit RecordingOwnSounds(CallLog& log, OwnSounds* next = nullptr) : log_(log), next_(next) {}
    std::string request(int asset) override;
    void restore(int asset) override;
    bool poll(OwnSoundOutcome& out) override;
    // Alone: the outcome the next poll gives.
    void answer(OwnSoundOutcome o) { ready_.push_back(std::move(o)); }
    // The asset asked for last, -1 before any.
    int last_request() const { return last_request_; }

private:
    CallLog& log_;
    OwnSounds* next_;
    int last_request_ = -1;
    std::deque<OwnSoundOutcome> ready_;
};

// Every prompt opened stays open until it is answered, so several can wait at once
// (as a platform that queues its dialogs would have them).
class ScriptedPrompt final : public Prompt {
public:
    explicit ScriptedPrompt(CallLog& log) : log_(log) {}
    int open(const std::string& question, const std::string& default_answer) override;
    bool poll(PromptResult& out) override;
    // Answers the open prompt opened last; it arrives at the next poll. False when no
    // prompt is open.
    bool answer(bool ok, const std::string& text);
    // Answers the open prompt of that id; false when it is not open.
    bool answer(int id, bool ok, const std::string& text);
    int last_id() const { return last_id_; }
    const std::string& last_default() const { return last_default_; }
    const std::vector<int>& open_ids() const { return open_; }

private:
    CallLog& log_;
    int next_id_ = 1;
    int last_id_ = -1;
    std::string last_default_;
    std::vector<int> open_;  // in the order they were opened
    std::deque<PromptResult> ready_;
};

class FixedDisplay final : public Display {
public:
    FixedDisplay(double w, double h) : w_(w), h_(h) {}
    double width() override { return w_; }
    double height() override { return h_; }
    void set_power_saving(bool on) override { power_saving = on; }
    void set_direct_drawing() override { direct_drawing = true; }
    bool power_saving = true;
    bool direct_drawing = false;

private:
    double w_, h_;
};

// Everything a run without a window needs but its sound and its files, with the
// calls kept in one log.
struct HeadlessServices {
    // exports: the host's, recorded in the log; none, and the run exports nothing.
    HeadlessServices(Audio& audio, Storage& storage, Exports* exports = nullptr)
        : services{audio, storage, prompt, links, ads, display} {
        services.own_sounds = &own_sounds;
        if (exports) {
            recorded_exports.emplace(log, *exports);
            services.exports = &*recorded_exports;
        }
    }
    HeadlessServices(const HeadlessServices&) = delete;
    HeadlessServices& operator=(const HeadlessServices&) = delete;

    CallLog log;
    ScriptedPrompt prompt{log};
    RecordingLinks links{log};
    RecordingAds ads{log};
    FixedDisplay display{1280, 720};
    std::optional<RecordingExports> recorded_exports;
    RecordingOwnSounds own_sounds{log};
    Services services;
};

}  // namespace sb
