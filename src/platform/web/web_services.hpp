// web_services.hpp: the small platform services in the page: the name prompt as an
// in-page dialog (a text field that raises a phone's keyboard, OK and Cancel), links in a
// new tab, the display, and advertising as on the desktop: no ad network, every call does
// nothing and the banner takes no room. Relies on web_library.js (web_js.hpp).
#pragma once

#include <deque>
#include <string>

#include "platform/ads.hpp"
#include "platform/display.hpp"
#include "platform/links.hpp"
#include "platform/prompt.hpp"

namespace sb::web {

// One prompt at a time: a new open() replaces the dialog showing, and only the answer
// to the one opened last counts.
class WebPrompt final : public Prompt {
public:
    int open(const std::string& question, const std::string& default_answer) override;
    bool poll(PromptResult& out) override;

    // The dialog closed (OK with its text, or cancelled); the answer reaches the app at
    // the next poll. False for an id that is not the open prompt's.
    bool answered(int id, bool ok, const std::string& text);
    bool active() const { return active_; }
    int open_id() const { return active_ ? id_ : -1; }

private:
    bool active_ = false;
    int next_id_ = 1;
    int id_ = -1;
    std::deque<PromptResult> ready_;
};

class WebLinks final : public Links {
public:
    void open(const std::string& url) override;
    // To the phone's share sheet where there is one, else onto the clipboard.
    std::string share(const std::string& url) override;
};

class WebDisplay final : public Display {
public:
    double width() override;  // the screen in device pixels
    double height() override;
    // Off keeps the screen awake while a rhythm plays (the page's wake lock).
    void set_power_saving(bool on) override;
    // Every frame is drawn straight onto the page's canvas already.
    void set_direct_drawing() override {}
};

class NoAds final : public Ads {
public:
    void init(const std::string&, const std::string&) override {}
    void load_interstitial() override {}
    void show_interstitial() override {}
    void add_banner(const std::string&, int) override {}
    double banner_width() override { return 0; }
    double banner_height() override { return 0; }
    void move_banner(double, double) override {}
};

}  // namespace sb::web
