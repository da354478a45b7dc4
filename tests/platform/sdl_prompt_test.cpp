// The window's name prompt, fed the SDL events a user's keys and clicks would make.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/sdl/sdl_prompt.hpp"

namespace sb::sdl {
namespace {

SDL_Event text(const char* t) {
    SDL_Event ev{};
    ev.type = SDL_TEXTINPUT;
    std::strncpy(ev.text.text, t, sizeof ev.text.text - 1);
    return ev;
}

SDL_Event key(SDL_Keycode k, Uint16 mod = KMOD_NONE) {
    SDL_Event ev{};
    ev.type = SDL_KEYDOWN;
    ev.key.keysym.sym = k;
    ev.key.keysym.mod = mod;
    return ev;
}

SDL_Event click(double x, double y) {
    SDL_Event ev{};
    ev.type = SDL_MOUSEBUTTONDOWN;
    ev.button.button = SDL_BUTTON_LEFT;
    ev.button.x = static_cast<Sint32>(x);
    ev.button.y = static_cast<Sint32>(y);
    return ev;
}

TEST(SdlPrompt, TypedUtf8TextIsAnsweredOkWithEnterAndBackspaceRemovesWholeCharacters) {
    SdlPrompt p;
    PromptResult r;
    EXPECT_FALSE(p.handle(text("x"))) << "closed: not the prompt's input";
    const int id = p.open("What's your rhythm name?", "");
    for (const char* t : {"caf", "\xC3\xA9", " ", "\xF0\x9F\xA5\x81"}) EXPECT_TRUE(p.handle(text(t)));
    EXPECT_TRUE(p.handle(key(SDLK_BACKSPACE)));  // the drum emoji, all four bytes
    EXPECT_TRUE(p.handle(key(SDLK_BACKSPACE)));  // the space
    EXPECT_FALSE(p.poll(r));
    EXPECT_TRUE(p.handle(key(SDLK_RETURN)));
    ASSERT_TRUE(p.poll(r));
    EXPECT_EQ(r.id, id);
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.text, "caf\xC3\xA9");
    EXPECT_FALSE(p.active());
}

TEST(SdlPrompt, EscapeAndTheCancelButtonCancelAndOkAnswersWhatWasTyped) {
    struct Case { SDL_Event ev; bool ok; };
    for (const Case& c : {Case{key(SDLK_ESCAPE), false}, Case{click(500, 380), false}, Case{click(760, 380), true},
                          Case{key(SDLK_KP_ENTER), true}}) {
        SdlPrompt p;
        const int id = p.open("Q", "");
        p.handle(text("beat"));
        EXPECT_TRUE(p.handle(click(10, 10))) << "a click outside the panel is swallowed";
        EXPECT_TRUE(p.active());
        p.handle(c.ev);
        PromptResult r;
        ASSERT_TRUE(p.poll(r));
        EXPECT_EQ(r.id, id);
        EXPECT_EQ(r.ok, c.ok);
        EXPECT_EQ(r.text, c.ok ? "beat" : "");
    }
}

TEST(SdlPrompt, ANewPromptReplacesTheOpenOneWhichIsCancelled) {
    SdlPrompt p;
    const int first = p.open("Q", "");
    const int second = p.open("Q", "");
    EXPECT_NE(first, second);
    p.handle(key(SDLK_RETURN));
    PromptResult r;
    ASSERT_TRUE(p.poll(r));
    EXPECT_EQ(r.id, first);
    EXPECT_FALSE(r.ok);
    ASSERT_TRUE(p.poll(r));
    EXPECT_EQ(r.id, second);
    EXPECT_TRUE(r.ok);
}

// Ctrl+V pastes what the clipboard holds (SDL's own, on the dummy video driver). The
// Ctrl that counts is the one the key's own event carries: SDL's present state may
// already be past it when a frame takes its events (Ctrl let go by then, or pressed
// again after a plain v). A one-line field takes a copied line without its line break,
// and a text of several lines, or with tabs and other control characters, as one line.
TEST(SdlPrompt, CtrlVPastesTheClipboardAsOneLineWhateverTheKeyboardIsDoingNow) {
    SDL_setenv("SDL_VIDEODRIVER", "dummy", 1);
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    struct Case {
        const char* what;
        const char* clipboard;
        Uint16 event_mod, mod_now;
        const char* name;
    };
    const Case cases[] = {
        {"Ctrl+V, Ctrl let go before the frame took it", "Night", KMOD_LCTRL, KMOD_NONE, "beat Night"},
        {"a plain v, Ctrl pressed since", "Night", KMOD_NONE, KMOD_RCTRL, "beat "},
        {"a copied line", "Night #1\n", KMOD_LCTRL, KMOD_LCTRL, "beat Night #1"},
        {"lines with Windows line ends", "one\r\ntwo\r\n\r\n", KMOD_RCTRL, KMOD_NONE, "beat one two"},
        {"tabs and other controls", "a\tb\x01" "c\x7f", KMOD_LCTRL, KMOD_LCTRL, "beat a b c"},
        {"nothing but line breaks", "\n\n", KMOD_LCTRL, KMOD_LCTRL, "beat "},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(SDL_SetClipboardText(c.clipboard), 0) << SDL_GetError();
        SdlPrompt p;
        p.open("Q", "beat ");
        SDL_SetModState(static_cast<SDL_Keymod>(c.mod_now));
        EXPECT_TRUE(p.handle(key(SDLK_v, c.event_mod)));
        SDL_SetModState(KMOD_NONE);
        p.handle(key(SDLK_RETURN));
        PromptResult r;
        ASSERT_TRUE(p.poll(r));
        EXPECT_EQ(r.text, c.name) << c.what;
    }
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

}  // namespace
}  // namespace sb::sdl
