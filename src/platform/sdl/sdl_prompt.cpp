/*
 * Runs one question at a time inside the window and queues its answers. open() starts a prompt,
 * handle() edits the text while it is active, and close() ends it, whether by key, button,
 * answer() or a newer open(). Ending pushes a result with the prompt's id onto ready_, which
 * poll() empties oldest first, so an answer outlives the panel that took it.
 */
#include "platform/sdl/sdl_prompt.hpp"

#include <algorithm>
#include <cmath>

#include "platform/world.hpp"

namespace sb::sdl {
namespace {

using namespace prompt_panel;

// The right and bottom edges are outside, so boxes that share an edge never both match.
bool inside(double px, double py, double x, double y, double w, double h) {
    return px >= x && px < x + w && py >= y && py < y + h;
}

}  // namespace

std::string one_line(const std::string& pasted) {
    std::string out;
    bool gap = false;
    for (const char ch : pasted) {
        // Unsigned, because UTF-8 bytes from 0x80 up are negative where char is signed and would
        // pass for control characters.
        const auto c = static_cast<unsigned char>(ch);
        if (c < 0x20 || c == 0x7F) {
            // Only marks the break; the space is written once a printable byte follows. A break
            // before any text sets no mark and one at the end is never written: "\tab\r\ncd\n"
            // becomes "ab cd".
            gap = !out.empty();
            continue;
        }
        if (gap) out += ' ';
        gap = false;
        out += ch;
    }
    return out;
}

void pop_utf8(std::string& s) {
    while (!s.empty()) {
        const auto c = static_cast<unsigned char>(s.back());
        s.pop_back();
        // Continuation bytes are 10xxxxxx, so removal goes on until a lead or ASCII byte is gone:
        // of C3 A9 it takes A9, goes on, takes C3 and stops.
        if ((c & 0xC0) != 0x80) break;
    }
}

int SdlPrompt::open(const std::string& question, const std::string& default_answer) {
    // The replaced prompt is answered as cancelled under its own id, so this must come before id_
    // changes.
    if (active_) close(false);
    id_ = next_id_++;
    question_ = question;
    text_ = default_answer;
    active_ = true;
    SDL_StartTextInput();
    return id_;
}

bool SdlPrompt::poll(PromptResult& out) {
    if (ready_.empty()) return false;
    out = ready_.front();
    ready_.pop_front();
    return true;
}

void SdlPrompt::close(bool ok) {
    ready_.push_back(PromptResult{id_, ok, ok ? text_ : std::string()});
    active_ = false;
    SDL_StopTextInput();
}

bool SdlPrompt::answer(bool ok, const std::string& text) {
    if (!active_) return false;
    text_ = text;
    close(ok);
    return true;
}

bool SdlPrompt::handle(const SDL_Event& ev) {
    if (!active_) return false;
    switch (ev.type) {
        case SDL_TEXTINPUT: text_ += ev.text.text; return true;
        case SDL_KEYDOWN:
            switch (ev.key.keysym.sym) {
                case SDLK_RETURN:
                case SDLK_KP_ENTER: close(true); break;
                case SDLK_ESCAPE:
                case SDLK_AC_BACK:
                    // A held key's repeats do not cancel a prompt that opens under it.
                    if (!ev.key.repeat) close(false);
                    break;
                case SDLK_BACKSPACE: pop_utf8(text_); break;
                case SDLK_v:
                    // The key's own Ctrl: by the time a frame takes its events, SDL's
                    // present state may be past it.
                    if (ev.key.keysym.mod & KMOD_CTRL) {
                        if (char* clip = SDL_GetClipboardText()) {
                            text_ += one_line(clip);
                            SDL_free(clip);
                        }
                    }
                    break;
                default: break;
            }
            // Keys without a meaning here are taken too, so Space cannot reach play/pause behind
            // the panel.
            return true;
        case SDL_MOUSEBUTTONDOWN: {
            const double x = ev.button.x, y = ev.button.y;
            if (inside(x, y, kOkX, kButtonY, kButtonW, kButtonH)) close(true);
            else if (inside(x, y, kCancelX, kButtonY, kButtonW, kButtonH)) close(false);
            return true;
        }
        case SDL_MOUSEBUTTONUP:
        case SDL_MOUSEMOTION:
        case SDL_KEYUP:
        case SDL_TEXTEDITING: return true;
        default: return false;
    }
}

void SdlPrompt::draw(SdlCanvas& canvas, double seconds) {
    if (!active_) return;
    canvas.screen_space();
    canvas.cover_window("prompt_dim");
    canvas.image("prompt_panel", kX, kY, 1);
    if (text_.empty()) canvas.image("prompt_empty", kFieldX, kFieldY, 1);
    canvas.text(TextStyle{Font::f1, Colour::white, Align::centre}, kScreenW / 2, kY + 36, question_);
    // The field shows the end of a text too long for it, with a blinking cursor.
    // The caret blinks on wall time, twice a second, whatever the tempo.
    const bool cursor = std::fmod(seconds, 1.0) < 0.5;
    const std::string shown = text_ + (cursor ? "|" : "");
    const double w = canvas.text_width(Font::f1, shown);
    // Starts at the left margin until text and cursor outgrow kFieldW - 32, then keeps the right
    // margin instead: in a field 400 wide, a text of 500 starts at kFieldX - 116 and the clip
    // hides its beginning.
    const double x = std::min(kFieldX + 16, kFieldX + kFieldW - 16 - w);
    canvas.clip(kFieldX + 8, kFieldY, kFieldW - 16, kFieldH);
    canvas.text(TextStyle{Font::f1, Colour::white, Align::left}, x, kFieldY + 16, shown);
    canvas.clip(0, 0, 0, 0);
    // The buttons' words centred on them: a line is 1.17 em tall.
    const double word_y = kButtonY + (kButtonH - font_em(Font::f0) * 1.17) / 2;
    canvas.text(TextStyle{Font::f0, Colour::white, Align::centre}, kCancelX + kButtonW / 2, word_y, "Cancel");
    canvas.text(TextStyle{Font::f0, Colour::white, Align::centre}, kOkX + kButtonW / 2, word_y, "OK");
}

}  // namespace sb::sdl
