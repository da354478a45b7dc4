/*
 * Ads calls and sound requests are logged in the shared CallLog before they go to the next
 * backend, if there is one, so the log keeps the order the app called in. Results come back by
 * polling: prompt answers, and sound outcomes when there is no next backend, wait in a ready_
 * queue and leave it oldest first. A sound outcome is logged when a poll takes it, not when it is
 * queued.
 */
#include "platform/headless/headless_services.hpp"

#include <algorithm>

#include "platform/value.hpp"

namespace sb {

void RecordingAds::init(const std::string& interstitial_id, const std::string& app_id) {
    log_.calls.push_back("ads.init " + interstitial_id + " " + app_id);
    if (next_) next_->init(interstitial_id, app_id);
}

void RecordingAds::load_interstitial() {
    log_.calls.emplace_back("ads.load");
    if (next_) next_->load_interstitial();
}

void RecordingAds::show_interstitial() {
    log_.calls.emplace_back("ads.show");
    if (next_) next_->show_interstitial();
}

void RecordingAds::add_banner(const std::string& banner_id, int size_code) {
    log_.calls.push_back("ads.banner " + banner_id + " " + std::to_string(size_code));
    if (next_) next_->add_banner(banner_id, size_code);
}

void RecordingAds::move_banner(double x, double y) {
    log_.calls.push_back("ads.move " + format_number(x) + " " + format_number(y));
    if (next_) next_->move_banner(x, y);
}

// Asset 0 is logged as snd1, while last_request_ keeps the plain 0.
std::string RecordingOwnSounds::request(int asset) {
    log_.calls.push_back("own_sound.request snd" + std::to_string(asset + 1));
    last_request_ = asset;
    return next_ ? next_->request(asset) : "drop a sound file on the window";
}

void RecordingOwnSounds::restore(int asset) {
    log_.calls.push_back("own_sound.restore snd" + std::to_string(asset + 1));
    if (next_) next_->restore(asset);
    // Alone there is no file of the user's: the built-in sound plays already.
    else ready_.push_back(OwnSoundOutcome{asset, OwnSoundOutcome::Kind::builtin, {}, {}});
}

bool RecordingOwnSounds::poll(OwnSoundOutcome& out) {
    // With a next backend its poll fills out; alone, an empty queue ends here, before front()
    // could be called on it.
    if (next_ ? !next_->poll(out) : ready_.empty()) return false;
    if (!next_) {
        out = std::move(ready_.front());
        ready_.pop_front();
    }
    log_.calls.push_back(describe(out));
    return true;
}

int ScriptedPrompt::open(const std::string& question, const std::string& default_answer) {
    log_.calls.push_back("prompt " + question);
    last_id_ = next_id_++;
    last_default_ = default_answer;
    open_.push_back(last_id_);
    return last_id_;
}

bool ScriptedPrompt::poll(PromptResult& out) {
    if (ready_.empty()) return false;
    out = ready_.front();
    ready_.pop_front();
    return true;
}

bool ScriptedPrompt::answer(bool ok, const std::string& text) {
    // The empty check must come first, since back() needs an element.
    return !open_.empty() && answer(open_.back(), ok, text);
}

// Results arrive in the order of the answers: with prompts 1 and 2 open, answering 2 and then 1
// makes poll give 2 first. Erasing the id means a second answer to it returns false.
bool ScriptedPrompt::answer(int id, bool ok, const std::string& text) {
    const auto it = std::find(open_.begin(), open_.end(), id);
    if (it == open_.end()) return false;
    open_.erase(it);
    ready_.push_back(PromptResult{id, ok, ok ? text : std::string()});
    return true;
}

}  // namespace sb
