/*
 * Passes the app's prompts, links and display requests to the page's script. A prompt is
 * asynchronous: open() returns an id at once, answered() queues the reply under that id, and
 * poll() hands replies out in order.
 */
#include "platform/web/web_services.hpp"

#include "platform/web/web_js.hpp"

namespace sb::web {

int WebPrompt::open(const std::string& question, const std::string& default_answer) {
    id_ = next_id_++;
    active_ = true;
    sbw_prompt_open(id_, question.c_str(), default_answer.c_str());
    return id_;
}

bool WebPrompt::poll(PromptResult& out) {
    if (ready_.empty()) return false;
    out = ready_.front();
    ready_.pop_front();
    return true;
}

bool WebPrompt::answered(int id, bool ok, const std::string& text) {
    // Refuses a second answer to the same prompt, and one to a prompt that a later open() has
    // replaced.
    if (!active_ || id != id_) return false;
    active_ = false;
    // A dismissed prompt gives an empty text, whatever was typed.
    ready_.push_back(PromptResult{id, ok, ok ? text : std::string()});
    return true;
}

void WebLinks::open(const std::string& url) { sbw_link_open(url.c_str()); }
std::string WebLinks::share(const std::string& url) {
    switch (sbw_link_share(url.c_str())) {
        case 1: return share_said::kSheet;
        case 0: return share_said::kCopied;
        default: return share_said::kNotCopied;
    }
}

double WebDisplay::width() { return sbw_display_width(); }
double WebDisplay::height() { return sbw_display_height(); }
void WebDisplay::set_power_saving(bool on) { sbw_power_saving(on ? 1 : 0); }

}  // namespace sb::web
