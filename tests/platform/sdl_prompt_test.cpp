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

SDL_Event key(SDL_Keycode k) {
    SDL_Event ev{};
    ev.type = SDL_KEYDOWN;
    ev.key.keysym.sym = k;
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

}  // namespace
}  // namespace sb::sdl
