// sdl_prompt.hpp: the name prompt as a modal panel inside the window: the question, a
// text field fed by SDL text input (UTF-8), and OK / Cancel. Enter answers OK, Escape
// cancels; the answer reaches the app through poll() between frames. While it is
// open it takes all keyboard and pointer input. Relies on SDL2 and SdlCanvas.
// Limits: one prompt at a time (a new open() replaces the one showing); the cursor
// stays at the end of the text; input-method composition is not shown.
#pragma once

#include <SDL.h>

#include <deque>
#include <string>

#include "platform/prompt.hpp"
#include "platform/sdl/modal.hpp"
#include "platform/sdl/sdl_canvas.hpp"

namespace sb::sdl {

class SdlPrompt final : public Prompt, public Modal {
public:
    int open(const std::string& question, const std::string& default_answer) override;
    bool poll(PromptResult& out) override;

    bool active() const { return active_; }
    // Input while open; true when the event was the prompt's.
    bool handle(const SDL_Event& ev) override;
    // Answers the open prompt as a user would; false when none is open.
    bool answer(bool ok, const std::string& text);
    // seconds: wall time, for the caret's blink.
    void draw(SdlCanvas& canvas, double seconds);

    const std::string& text() const { return text_; }

private:
    void close(bool ok);
    bool active_ = false;
    int next_id_ = 1;
    int id_ = -1;
    std::string question_;
    std::string text_;
    std::deque<PromptResult> ready_;
};

// A pasted text as the one-line field takes it: each run of line breaks, tabs and other
// control characters between its words is one space, and those at its ends go (a copied
// line comes without its line break), as typing gives none of them.
std::string one_line(const std::string& pasted);

// Removes the last UTF-8 character of s.
void pop_utf8(std::string& s);

}  // namespace sb::sdl
