#include "platform/sdl/sdl_prompt.hpp"

#include <algorithm>

#include "platform/world.hpp"

namespace sb::sdl {
namespace {

// Panel geometry, screen units.
constexpr double kPanelX = 280, kPanelY = 150, kPanelW = 720, kPanelH = 300;
constexpr double kFieldX = 320, kFieldY = 250, kFieldW = 640, kFieldH = 60;
constexpr double kButtonY = 354, kButtonW = 200, kButtonH = 64;
constexpr double kCancelX = 410, kOkX = 670;

bool inside(double px, double py, double x, double y, double w, double h) {
    return px >= x && px < x + w && py >= y && py < y + h;
}

art::Picture panel(double scale) {
    using namespace art::theme;
    using art::hex;
    art::Raster r(kPanelW, kPanelH, scale);
    r.rrect_gradient(0, 0, kPanelW, kPanelH, kRadius, hex(0x1D2334), hex(0x151A27));
    r.rrect_stroke(0, 0, kPanelW, kPanelH, kRadius, kStroke, kAccent);
    r.rrect(kFieldX - kPanelX, kFieldY - kPanelY, kFieldW, kFieldH, kRadius, kInset);
    r.rrect_stroke(kFieldX - kPanelX, kFieldY - kPanelY, kFieldW, kFieldH, kRadius, kStroke, hex(0x3A4460));
    r.rrect(kCancelX - kPanelX, kButtonY - kPanelY, kButtonW, kButtonH, kRadius, hex(0x262D40));
    r.rrect_stroke(kCancelX - kPanelX, kButtonY - kPanelY, kButtonW, kButtonH, kRadius, kStroke, hex(0x3A4460));
    r.rrect_gradient(kOkX - kPanelX, kButtonY - kPanelY, kButtonW, kButtonH, kRadius, hex(0x8F82FF), hex(0x5A49E0));
    return r.finish();
}

}  // namespace

void pop_utf8(std::string& s) {
    while (!s.empty()) {
        const auto c = static_cast<unsigned char>(s.back());
        s.pop_back();
        if ((c & 0xC0) != 0x80) break;
    }
}

int SdlPrompt::open(const std::string& question, const std::string& default_answer) {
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
                case SDLK_AC_BACK: close(false); break;
                case SDLK_BACKSPACE: pop_utf8(text_); break;
                case SDLK_v:
                    if (SDL_GetModState() & KMOD_CTRL) {
                        if (char* clip = SDL_GetClipboardText()) {
                            text_ += clip;
                            SDL_free(clip);
                        }
                    }
                    break;
                default: break;
            }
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

void SdlPrompt::draw(SdlCanvas& canvas, long long frame) {
    if (!active_) return;
    canvas.screen_space();
    canvas.fill(0, 0, kScreenW, kScreenH, art::hex(0x000000, 0.6f));
    canvas.picture("prompt_panel", kPanelX, kPanelY, panel);
    canvas.text(TextStyle{Font::f1, Colour::white, Align::centre}, kScreenW / 2, kPanelY + 36, question_);
    // The field shows the end of a text too long for it, with a blinking cursor.
    const bool cursor = (frame / 15) % 2 == 0;
    const std::string shown = text_ + (cursor ? "|" : "");
    const double w = canvas.text_width(Font::f1, shown);
    const double x = std::min(kFieldX + 16, kFieldX + kFieldW - 16 - w);
    canvas.clip(kFieldX + 8, kFieldY, kFieldW - 16, kFieldH);
    canvas.text(TextStyle{Font::f1, Colour::white, Align::left}, x, kFieldY + 16, shown);
    canvas.clip(0, 0, 0, 0);
    canvas.text(TextStyle{Font::f0, Colour::white, Align::centre}, kCancelX + kButtonW / 2, kButtonY + 16, "Cancel");
    canvas.text(TextStyle{Font::f0, Colour::white, Align::centre}, kOkX + kButtonW / 2, kButtonY + 16, "OK");
}

}  // namespace sb::sdl
