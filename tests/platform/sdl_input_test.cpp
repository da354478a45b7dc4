// The window's input translation, fed the SDL events a mouse, a touch screen, the
// window manager and the keyboard make, and watched through the engine: what the
// elements under the pointer see, frame by frame.
#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/engine.hpp"
#include "platform/sdl/sdl_ads.hpp"
#include "platform/sdl/sdl_input.hpp"
#include "platform/sdl/sdl_prompt.hpp"

namespace sb::sdl {

[[maybe_unused]] static void PrintTo(SdlInput::Outcome o, std::ostream* os) {
    *os << (o == SdlInput::Outcome::quit          ? "quit"
            : o == SdlInput::Outcome::resized    ? "resized"
            : o == SdlInput::Outcome::play_pause ? "play_pause"
            : o == SdlInput::Outcome::suspend    ? "suspend"
            : o == SdlInput::Outcome::resume     ? "resume"
            : o == SdlInput::Outcome::dropped    ? "dropped"
            : o == SdlInput::Outcome::exposed    ? "exposed"
            : o == SdlInput::Outcome::focused    ? "focused"
                                                 : "none");
}

namespace {

using Log = std::vector<std::string>;
using Outcome = SdlInput::Outcome;

class Images final : public ImageTable {
public:
    const ImageInfo* find(const std::string& name) const override {
        static const std::unordered_map<std::string, ImageInfo> m = {
            {"pad", {100, 100, 0, 0, {}}},
            {"screen", {kScreenW, kScreenH, 0, 0, {}}},
        };
        auto it = m.find(name);
        return it == m.end() ? nullptr : &it->second;
    }
    Picture paint(const std::string&, double) const override { return {}; }
    const std::vector<std::string>& names() const override { return names_; }

private:
    std::vector<std::string> names_{"pad", "screen"};
};

std::string at(const Engine& e) {
    return "@" + std::to_string(static_cast<int>(e.pointer_x())) + "," + std::to_string(static_cast<int>(e.pointer_y()));
}

// Writes "<name>.<handler>@x,y" with the engine's pointer when the handler runs, and
// "<name>.prompt <id> ok|cancel <text>" for an answer.
class Probe final : public Element {
public:
    Probe(Log& log, const Engine& engine, std::string name, double x, double y, std::string image)
        : Element(name, x, y, std::move(image)), log_(log), engine_(engine), name_(std::move(name)) {}
    void on_press() override { note("press"); }
    void on_hold() override { note("hold"); }
    void on_release() override { note("release"); }
    void on_leave() override { note("leave"); }
    void on_prompt(int id, bool ok, const std::string& text) override {
        log_.push_back(name_ + ".prompt " + std::to_string(id) + (ok ? " ok " : " cancel ") + text);
    }
    void on_draw(Canvas&) override {}

private:
    void note(const char* what) { log_.push_back(name_ + "." + what + at(engine_)); }
    Log& log_;
    const Engine& engine_;
    std::string name_;
};

struct Place {
    const char* name;
    double x, y;
    const char* image;
};
// Two pads side by side: a covers 100..200 x 100..200, b 300..400 x 100..200.
const std::vector<Place> kPads = {{"a", 100, 100, "pad"}, {"b", 300, 100, "pad"}};

// The window's input path without the window: SdlInput queues into an engine whose
// prompt is the SdlPrompt, with the advertisements' card over it, as in the app.
struct Rig {
    Images images;
    World world{images};
    SdlPrompt prompt;
    StandInAds ads{[] { return 1.0; }};
    Engine engine{world, prompt};
    SdlInput input{engine, {&ads, &prompt}};
    NullCanvas canvas;
    Log log;

    explicit Rig(const std::vector<Place>& layout = kPads) {
        ads.init("unit", "app");
        world.define("w", {0}, [this, layout](World& w) {
            for (const Place& p : layout) w.add(std::make_unique<Probe>(log, engine, p.name, p.x, p.y, p.image));
        });
        engine.start("w");
    }
    // One frame; "-@x,y" when no element saw anything in it.
    void frame() {
        const size_t before = log.size();
        engine.step(canvas);
        if (log.size() == before) log.push_back("-" + at(engine));
    }
    // Hands the event over, then runs frames until the engine has taken all it was
    // given: an event that queued nothing runs no frame and logs nothing.
    Outcome feed(const SDL_Event& ev) {
        const Outcome o = input.handle(ev);
        while (engine.input_pending()) frame();
        return o;
    }
};

SDL_Event mouse(Uint32 type, int x, int y, Uint8 button = SDL_BUTTON_LEFT) {
    SDL_Event ev{};
    ev.type = type;
    if (type == SDL_MOUSEMOTION) {
        ev.motion.x = x;
        ev.motion.y = y;
        ev.motion.state = SDL_BUTTON_LMASK;
    } else {
        ev.button.button = button;
        ev.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        ev.button.clicks = 1;
        ev.button.x = x;
        ev.button.y = y;
    }
    return ev;
}
SDL_Event down(int x, int y, Uint8 button = SDL_BUTTON_LEFT) { return mouse(SDL_MOUSEBUTTONDOWN, x, y, button); }
SDL_Event up(int x, int y, Uint8 button = SDL_BUTTON_LEFT) { return mouse(SDL_MOUSEBUTTONUP, x, y, button); }
SDL_Event motion(int x, int y) { return mouse(SDL_MOUSEMOTION, x, y); }

// The mouse events SDL makes of the first finger carry SDL_TOUCH_MOUSEID.
SDL_Event from(Uint32 which, SDL_Event ev) {
    if (ev.type == SDL_MOUSEMOTION) ev.motion.which = which;
    if (ev.type == SDL_MOUSEBUTTONDOWN || ev.type == SDL_MOUSEBUTTONUP) ev.button.which = which;
    return ev;
}

// fx, fy: normalised to the window, as SDL gives them.
SDL_Event finger(Uint32 type, float fx, float fy, SDL_FingerID id = 0) {
    SDL_Event ev{};
    ev.type = type;
    ev.tfinger.touchId = 1;
    ev.tfinger.fingerId = id;
    ev.tfinger.x = fx;
    ev.tfinger.y = fy;
    ev.tfinger.pressure = 1;
    return ev;
}

SDL_Event window(SDL_WindowEventID what) {
    SDL_Event ev{};
    ev.type = SDL_WINDOWEVENT;
    ev.window.event = static_cast<Uint8>(what);
    return ev;
}

SDL_Event key(SDL_Keycode k, bool repeat = false, Uint32 type = SDL_KEYDOWN) {
    SDL_Event ev{};
    ev.type = type;
    ev.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    ev.key.repeat = repeat ? 1 : 0;
    ev.key.keysym.sym = k;
    return ev;
}

// A key pressed with modifiers held (KMOD_LCTRL...).
SDL_Event with(Uint16 mod, SDL_Event ev) {
    ev.key.keysym.mod = mod;
    return ev;
}

SDL_Event text(const char* t) {
    SDL_Event ev{};
    ev.type = SDL_TEXTINPUT;
    std::strncpy(ev.text.text, t, sizeof ev.text.text - 1);
    return ev;
}

// A drop as SDL hands it over: the name is the taker's to free (with SDL_free).
SDL_Event drop(Uint32 type, const char* name) {
    SDL_Event ev{};
    ev.type = type;
    ev.drop.file = name ? SDL_strdup(name) : nullptr;
    ev.drop.windowID = 1;
    return ev;
}

SDL_Event quit() {
    SDL_Event ev{};
    ev.type = SDL_QUIT;
    return ev;
}

// One step of a scenario: an event handed to the input (what the elements saw as it
// was taken), the prompt opening or a full-screen advertisement showing (as an element
// would ask for them), or one plain frame.
struct Step {
    enum class Kind { event, open_prompt, show_card, frame };
    Kind kind = Kind::event;
    SDL_Event ev{};
    Log seen;
};
Step on(SDL_Event ev, Log seen = {}) { return {Step::Kind::event, ev, std::move(seen)}; }
Step prompt_opens() { return {Step::Kind::open_prompt, {}, {}}; }
Step card_shows() { return {Step::Kind::show_card, {}, {}}; }
Step a_frame(Log seen) { return {Step::Kind::frame, {}, std::move(seen)}; }

struct Scenario {
    const char* what;
    std::vector<Step> steps;
};

// Plays the scenario; `source` rewrites each event (the mouse's or the finger's).
void play(Rig& r, const Scenario& s, SDL_Event (*source)(SDL_Event) = nullptr) {
    for (size_t i = 0; i < s.steps.size(); ++i) {
        const Step& st = s.steps[i];
        r.log.clear();
        switch (st.kind) {
            case Step::Kind::event: {
                // The focus coming back is told (the window's slots read their files again);
                // every other event of a scenario is the input's own.
                const bool back = st.ev.type == SDL_WINDOWEVENT && st.ev.window.event == SDL_WINDOWEVENT_FOCUS_GAINED;
                EXPECT_EQ(r.feed(source ? source(st.ev) : st.ev), back ? Outcome::focused : Outcome::none);
                break;
            }
            case Step::Kind::open_prompt: r.prompt.open("Name?", ""); break;
            case Step::Kind::show_card:
                r.ads.load_interstitial();
                r.ads.show_interstitial();
                r.input.after_frame();  // as the window does after the frame that showed it
                break;
            case Step::Kind::frame: r.frame(); break;
        }
        EXPECT_EQ(r.log, st.seen) << s.what << ", step " << i;
    }
}

SDL_Event as_mouse(SDL_Event ev) { return from(0, ev); }
SDL_Event as_touch(SDL_Event ev) { return from(SDL_TOUCH_MOUSEID, ev); }

TEST(SdlInput, TheLeftButtonOfTheMouseOrTheFirstFingerIsThePointerAndNothingElse) {
    const std::vector<Scenario> scenarios = {
        {"press, drag within a and onto b, release there",
         {on(down(150, 120), {"a.press@150,120", "a.hold@150,120"}),
          on(motion(160, 130), {"a.hold@160,130"}),
          on(motion(350, 130), {"a.leave@350,130", "b.hold@350,130"}),
          on(up(350, 130), {"b.release@350,130"})}},
        {"moves while up move nothing: a, where it went up, is not left",
         {on(motion(350, 130)),
          on(down(150, 120), {"a.press@150,120", "a.hold@150,120"}),
          on(up(150, 120), {"a.release@150,120"}),
          on(motion(350, 130)),
          on(motion(5, 5)),
          a_frame({"-@150,120"})}},
        {"a second press while down is not a press, and the release is where the pointer is",
         {on(down(150, 120), {"a.press@150,120", "a.hold@150,120"}),
          on(down(350, 130)),
          on(up(350, 130), {"a.release@150,120"}),
          on(up(350, 130))}},
        {"the right and middle buttons neither press nor release",
         {on(down(150, 120, SDL_BUTTON_RIGHT)),
          on(up(150, 120, SDL_BUTTON_RIGHT)),
          on(down(150, 120, SDL_BUTTON_MIDDLE)),
          on(down(350, 130), {"b.press@350,130", "b.hold@350,130"}),
          on(up(350, 130, SDL_BUTTON_MIDDLE)),
          on(down(150, 120, SDL_BUTTON_RIGHT)),
          on(up(150, 120, SDL_BUTTON_RIGHT)),
          on(up(350, 130), {"b.release@350,130"})}},
        {"a drag off everything and back",
         {on(down(350, 130), {"b.press@350,130", "b.hold@350,130"}),
          on(motion(250, 130), {"b.leave@250,130"}),
          on(motion(1300, 130), {"-@1300,130"}),
          on(motion(399, 199), {"b.hold@399,199"}),
          on(up(399, 199), {"b.release@399,199"})}},
    };
    for (auto source : {as_mouse, as_touch}) {
        for (const Scenario& s : scenarios) {
            SCOPED_TRACE(source == as_mouse ? "mouse" : "finger");
            Rig r;
            play(r, s, source);
            EXPECT_FALSE(r.input.down());
        }
    }
    // The mouse and the emulated finger are one pointer: neither presses again while
    // the other holds it, and either one's lift ends the gesture.
    Rig r;
    play(r, {"finger down, mouse down, mouse up, finger up",
             {on(as_touch(down(150, 120)), {"a.press@150,120", "a.hold@150,120"}),
              on(as_mouse(down(350, 130))),
              on(as_mouse(motion(160, 120)), {"a.hold@160,120"}),
              on(as_mouse(up(160, 120)), {"a.release@160,120"}),
              on(as_touch(up(150, 120)))}});
}

TEST(SdlInput, FingerEventsArePassedOverTheFingerActsThroughTheMouseEventsSdlMakesOfIt) {
    // A touch at a's centre: window 1280 x 720, so a's centre (150, 150) is (0.117, 0.208).
    const float fx = 150.f / 1280, fy = 150.f / 720;
    for (const std::vector<SDL_Event>& fingers :
         {std::vector<SDL_Event>{finger(SDL_FINGERDOWN, fx, fy), finger(SDL_FINGERMOTION, fx + 0.1f, fy),
                                 finger(SDL_FINGERUP, fx + 0.1f, fy)},
          // A second finger, which SDL does not turn into mouse events.
          std::vector<SDL_Event>{finger(SDL_FINGERDOWN, fx, fy, 0), finger(SDL_FINGERDOWN, 0.3f, fy, 1),
                                 finger(SDL_FINGERUP, 0.3f, fy, 1), finger(SDL_FINGERUP, fx, fy, 0)}}) {
        Rig r;
        for (const SDL_Event& ev : fingers) {
            EXPECT_EQ(r.feed(ev), Outcome::none);
            EXPECT_FALSE(r.input.down());
        }
        EXPECT_EQ(r.log, Log{});
    }
    // What SDL delivers for one tap with touch-to-mouse on: the finger's own events
    // interleaved with the emulated mouse's. One press, one release.
    Rig r;
    play(r, {"a tap on a",
             {on(finger(SDL_FINGERDOWN, fx, fy)),
              on(as_touch(motion(150, 150))),
              on(as_touch(down(150, 150)), {"a.press@150,150", "a.hold@150,150"}),
              on(finger(SDL_FINGERMOTION, fx, fy + 0.01f)),
              on(as_touch(motion(150, 157)), {"a.hold@150,157"}),
              on(finger(SDL_FINGERUP, fx, fy + 0.01f)),
              on(as_touch(up(150, 157)), {"a.release@150,157"})}});
}

// The events of one frame's wait, all taken before the frame runs (at tempo 1 a frame
// waits 100 ms, as long as a quick tap with a slide, or two taps).
TEST(SdlInput, AFingerThatSlidesOnWithinOneFramePressedWhereItLanded) {
    const std::vector<std::pair<const char*, std::vector<SDL_Event>>> cases = {
        {"down on a, slid to b, lifted", {down(150, 120), motion(250, 120), motion(350, 130), up(350, 130)}},
        {"a tap on b, then down on a and slid to b", {down(350, 130), up(350, 130), down(150, 120), motion(350, 130)}},
    };
    const std::vector<Log> want = {
        {"a.press@150,120", "a.hold@150,120", "a.leave@350,130", "b.release@350,130"},
        {"b.press@350,130", "b.hold@350,130", "b.release@350,130", "b.leave@150,120", "a.press@150,120",
         "a.hold@150,120", "a.leave@350,130", "b.hold@350,130"},
    };
    for (auto source : {as_mouse, as_touch})
        for (size_t i = 0; i < cases.size(); ++i) {
            SCOPED_TRACE(source == as_mouse ? "mouse" : "finger");
            Rig r;
            for (const SDL_Event& ev : cases[i].second) EXPECT_EQ(r.input.handle(source(ev)), Outcome::none);
            while (r.engine.input_pending()) r.frame();
            std::erase_if(r.log, [](const std::string& s) { return s[0] == '-'; });
            EXPECT_EQ(r.log, want[i]) << cases[i].first;
        }
}

TEST(SdlInput, LosingFocusWithTheButtonDownEndsTheGestureOffEveryControl) {
    const std::vector<Scenario> scenarios = {
        {"focus lost while a is held: a is left, never released; the late button-up is nobody's",
         {on(down(150, 120), {"a.press@150,120", "a.hold@150,120"}),
          on(window(SDL_WINDOWEVENT_FOCUS_LOST), {"a.leave@-1,-1"}),
          on(up(150, 120)),
          on(motion(350, 130)),
          on(window(SDL_WINDOWEVENT_FOCUS_GAINED)),
          on(down(350, 130), {"b.press@350,130", "b.hold@350,130"}),
          on(up(350, 130), {"b.release@350,130"})}},
        {"focus lost mid-drag, off every pad: nothing to leave, nothing released",
         {on(down(150, 120), {"a.press@150,120", "a.hold@150,120"}),
          on(motion(250, 120), {"a.leave@250,120"}),
          on(window(SDL_WINDOWEVENT_FOCUS_LOST), {"-@-1,-1"}),
          on(up(250, 120))}},
        {"focus lost with the button up: nothing happens, twice",
         {on(down(150, 120), {"a.press@150,120", "a.hold@150,120"}),
          on(up(150, 120), {"a.release@150,120"}),
          on(window(SDL_WINDOWEVENT_FOCUS_LOST)),
          on(window(SDL_WINDOWEVENT_FOCUS_LOST)),
          a_frame({"-@150,120"})}},
    };
    for (const Scenario& s : scenarios) {
        Rig r;
        play(r, s);
        EXPECT_FALSE(r.input.down()) << s.what;
    }
}

TEST(SdlInput, WhileThePromptIsOpenItTakesTheInputAndAFingerLiftedOverItReleasesNothing) {
    const std::vector<Scenario> scenarios = {
        {"a held, the prompt opens over it (a long press), typing, the finger lifts",
         {on(down(150, 120), {"a.press@150,120", "a.hold@150,120"}),
          prompt_opens(),
          on(motion(350, 130)),
          on(text("be")),
          on(down(350, 130)),
          on(text("at")),
          on(up(350, 130), {"a.leave@-1,-1"}),
          on(key(SDLK_RETURN)),
          a_frame({"a.prompt 1 ok beat", "b.prompt 1 ok beat"}),
          on(down(350, 130), {"b.press@350,130", "b.hold@350,130"}),
          on(up(350, 130), {"b.release@350,130"})}},
        {"the prompt opens with the button up: a click on its panel over b reaches nothing, "
         "Cancel answers, and the lift after Cancel is nobody's",
         {prompt_opens(),
          on(down(350, 200)),
          on(up(350, 200)),
          on(text("x")),
          on(down(static_cast<int>(prompt_panel::kCancelX) + 10, static_cast<int>(prompt_panel::kButtonY) + 10)),
          a_frame({"a.prompt 1 cancel ", "b.prompt 1 cancel "}),
          on(up(static_cast<int>(prompt_panel::kCancelX) + 10, static_cast<int>(prompt_panel::kButtonY) + 10)),
          a_frame({"-@-1,-1"})}},
    };
    for (auto source : {as_mouse, as_touch}) {
        for (const Scenario& s : scenarios) {
            SCOPED_TRACE(source == as_mouse ? "mouse" : "finger");
            Rig r;
            play(r, s, source);
            EXPECT_FALSE(r.input.down());
            EXPECT_FALSE(r.prompt.active());
        }
    }
}

TEST(SdlInput, WhileTheAdvertisementsCardIsUpItTakesThePointerAndTheLoopGoesOn) {
    const int cx = static_cast<int>(ad_look::kCloseX + ad_look::kCloseSize / 2);
    const int cy = static_cast<int>(ad_look::kCloseY + ad_look::kCloseSize / 2);
    const std::vector<Scenario> scenarios = {
        {"a held, the card opens over it (the fifth counted tap), the finger lifts on the card",
         {on(down(150, 120), {"a.press@150,120", "a.hold@150,120"}),
          card_shows(),
          a_frame({"a.leave@-1,-1"}),  // taken from a at once, never released
          a_frame({"-@-1,-1"}),        // and the frames go on
          on(motion(350, 130)),
          on(up(350, 130)),
          on(down(350, 130)),
          on(up(350, 130)),
          on(down(cx, cy)),
          on(up(cx, cy)),
          on(down(350, 130), {"b.press@350,130", "b.hold@350,130"}),
          on(up(350, 130), {"b.release@350,130"})}},
        {"the card opens with the button up: clicks over a reach nothing, a press on the close "
         "button slid off keeps it, Escape takes it down and is not a quit",
         {card_shows(),
          on(down(150, 120)),
          on(up(150, 120)),
          on(down(cx, cy)),
          on(motion(150, 120)),
          on(up(150, 120)),
          on(down(150, 120)),
          on(up(150, 120)),
          on(key(SDLK_ESCAPE)),
          on(key(SDLK_ESCAPE)),  // again, with nothing open: nothing (play() checks no quit)
          on(down(150, 120), {"a.press@150,120", "a.hold@150,120"}),
          on(up(150, 120), {"a.release@150,120"})}},
        {"the card over the prompt: a held Escape closes the card only, the next press cancels the "
         "prompt, the one after finds nothing open",
         {prompt_opens(),
          card_shows(),
          on(key(SDLK_ESCAPE)),
          on(key(SDLK_ESCAPE, true)),
          on(key(SDLK_ESCAPE, true)),
          on(key(SDLK_ESCAPE, false, SDL_KEYUP)),
          a_frame({"-@-1,-1"}),
          on(key(SDLK_ESCAPE)),
          a_frame({"a.prompt 1 cancel ", "b.prompt 1 cancel "}),
          on(key(SDLK_AC_BACK)),
          on(key(SDLK_ESCAPE))}},
        {"over the open prompt, the card takes the input first",
         {prompt_opens(),
          card_shows(),
          on(text("x")),
          on(key(SDLK_RETURN)),
          a_frame({"-@-1,-1"}),
          on(down(cx, cy)),
          on(up(cx, cy)),
          on(key(SDLK_RETURN)),
          a_frame({"a.prompt 1 ok ", "b.prompt 1 ok "})}},
    };
    for (auto source : {as_mouse, as_touch}) {
        for (const Scenario& s : scenarios) {
            SCOPED_TRACE(source == as_mouse ? "mouse" : "finger");
            Rig r;
            play(r, s, source);
            EXPECT_FALSE(r.input.down());
            EXPECT_FALSE(r.ads.card_up()) << s.what;
        }
    }
}

SDL_Event app_event(Uint32 type) {
    SDL_Event ev{};
    ev.type = type;
    return ev;
}

TEST(SdlInput, AFileDroppedOnTheWindowGivesItsPathOverAnyPanelAndMidGesture) {
    // Under the sanitizers, a name not freed is a leak and one freed twice an error.
    struct Case {
        const char* what;
        bool prompt_open, pointer_down;
        SDL_Event ev;
        Outcome outcome;
        std::string path;
    };
    const std::string odd = "/tmp/my sounds/Ã©tÃ© #1.wav";
    const Case cases[] = {
        {"a file", false, false, drop(SDL_DROPFILE, "/home/u/beat.wav"), Outcome::dropped, "/home/u/beat.wav"},
        {"a name with spaces, '#' and UTF-8", false, false, drop(SDL_DROPFILE, odd.c_str()), Outcome::dropped, odd},
        {"over the prompt", true, false, drop(SDL_DROPFILE, "/a.flac"), Outcome::dropped, "/a.flac"},
        {"with the button down", false, true, drop(SDL_DROPFILE, "/b.ogg"), Outcome::dropped, "/b.ogg"},
        {"a dropped text", false, false, drop(SDL_DROPTEXT, "some words"), Outcome::none, ""},
        {"the drop's begin and end", false, false, drop(SDL_DROPBEGIN, nullptr), Outcome::none, ""},
        {"no name", false, false, drop(SDL_DROPFILE, nullptr), Outcome::none, ""},
    };
    for (const Case& c : cases) {
        Rig r;
        if (c.prompt_open) r.prompt.open("Name?", "");
        if (c.pointer_down) r.feed(down(150, 150));
        EXPECT_EQ(r.feed(c.ev), c.outcome) << c.what;
        EXPECT_EQ(r.input.take_dropped(), c.path) << c.what;
        EXPECT_EQ(r.input.take_dropped(), "") << c.what << ": taken once";
        EXPECT_EQ(r.prompt.active(), c.prompt_open) << c.what << ": the prompt stays as it was";
        EXPECT_EQ(r.input.down(), c.pointer_down) << c.what << ": the gesture goes on";
    }
}

TEST(SdlInput, QuitResizeAndTheBackKeyWithAndWithoutThePrompt) {
    enum class After { closed, open, cancelled };
    struct Case {
        const char* what;
        bool prompt_open;
        std::vector<SDL_Event> events;
        std::vector<Outcome> outcomes;
        After prompt;
    };
    const std::vector<Case> cases = {
        {"window closed", false, {quit()}, {Outcome::quit}, After::closed},
        // No key throws the rhythm away: with nothing open, Escape and the back key do
        // nothing, however often; the close button and Ctrl+Q quit.
        {"Escape with nothing open", false, {key(SDLK_ESCAPE), key(SDLK_ESCAPE, false, SDL_KEYUP), key(SDLK_ESCAPE)},
         {Outcome::none, Outcome::none, Outcome::none}, After::closed},
        {"the phone's back key with nothing open", false, {key(SDLK_AC_BACK), key(SDLK_AC_BACK)},
         {Outcome::none, Outcome::none}, After::closed},
        {"Ctrl+Q, either Ctrl", false, {with(KMOD_LCTRL, key(SDLK_q)), with(KMOD_RCTRL, key(SDLK_q))},
         {Outcome::quit, Outcome::quit}, After::closed},
        {"Q alone, with Alt or Shift+Alt, Ctrl+Q's repeat, Ctrl with other keys", false,
         {key(SDLK_q), with(KMOD_LALT, key(SDLK_q)), with(KMOD_LCTRL | KMOD_LALT, key(SDLK_q)),
          with(KMOD_LCTRL, key(SDLK_q, true)), with(KMOD_LCTRL, key(SDLK_w)), with(KMOD_LCTRL, key(SDLK_ESCAPE))},
         {Outcome::none, Outcome::none, Outcome::none, Outcome::none, Outcome::none, Outcome::none}, After::closed},
        {"Ctrl+Q over the prompt quits, as the close button does", true, {with(KMOD_LCTRL, key(SDLK_q))},
         {Outcome::quit}, After::open},
        {"Escape let go, other keys", false, {key(SDLK_ESCAPE, false, SDL_KEYUP), key(SDLK_q), key(SDLK_RETURN)},
         {Outcome::none, Outcome::none, Outcome::none}, After::closed},
        {"a new size", false, {window(SDL_WINDOWEVENT_SIZE_CHANGED)}, {Outcome::resized}, After::closed},
        // Space is play/pause, once per press; typed into the prompt it is a space.
        {"Space", false, {key(SDLK_SPACE), key(SDLK_SPACE, true), key(SDLK_SPACE, false, SDL_KEYUP)},
         {Outcome::play_pause, Outcome::none, Outcome::none}, After::closed},
        {"Space over the prompt", true, {key(SDLK_SPACE)}, {Outcome::none}, After::open},
        // Away and back: minimised and restored, or a phone's background and foreground.
        {"minimised and restored", false,
         {window(SDL_WINDOWEVENT_MINIMIZED), window(SDL_WINDOWEVENT_RESTORED)}, {Outcome::suspend, Outcome::resume},
         After::closed},
        {"the background and back", false, {app_event(SDL_APP_WILLENTERBACKGROUND), app_event(SDL_APP_DIDENTERFOREGROUND)},
         {Outcome::suspend, Outcome::resume}, After::closed},
        // SDL follows every RESIZED with SIZE_CHANGED; one is enough.
        {"other window events", false, {window(SDL_WINDOWEVENT_RESIZED), window(SDL_WINDOWEVENT_FOCUS_LOST)},
         {Outcome::none, Outcome::none}, After::closed},
        // Uncovered, the window's pixels are shown again: a present of nothing new would
        // otherwise leave it blank.
        {"uncovered", false, {window(SDL_WINDOWEVENT_EXPOSED)}, {Outcome::exposed}, After::closed},
        // Back from another window, maybe another stepbeat that saved: the slots read again.
        {"the focus back", false, {window(SDL_WINDOWEVENT_FOCUS_GAINED)}, {Outcome::focused}, After::closed},
        {"uncovered under the prompt", true, {window(SDL_WINDOWEVENT_EXPOSED)}, {Outcome::exposed}, After::open},
        {"Escape over the prompt cancels it", true, {key(SDLK_ESCAPE)}, {Outcome::none}, After::cancelled},
        {"the back key over the prompt cancels it", true, {key(SDLK_AC_BACK)}, {Outcome::none}, After::cancelled},
        // Escape twice, or held: the first press cancels, the rest find nothing open and
        // leave the app running.
        {"Escape held over the prompt, then pressed again", true,
         {key(SDLK_ESCAPE), key(SDLK_ESCAPE, true), key(SDLK_ESCAPE, true), key(SDLK_ESCAPE, false, SDL_KEYUP),
          key(SDLK_ESCAPE)},
         {Outcome::none, Outcome::none, Outcome::none, Outcome::none, Outcome::none}, After::cancelled},
        {"the back key held over the prompt", true, {key(SDLK_AC_BACK), key(SDLK_AC_BACK, true)},
         {Outcome::none, Outcome::none}, After::cancelled},
        {"the window closed over the prompt", true, {quit()}, {Outcome::quit}, After::open},
        {"a new size under the prompt", true, {window(SDL_WINDOWEVENT_SIZE_CHANGED), text("x")},
         {Outcome::resized, Outcome::none}, After::open},
    };
    for (const Case& c : cases) {
        Rig r;
        if (c.prompt_open) r.prompt.open("Name?", "");
        ASSERT_EQ(c.events.size(), c.outcomes.size());
        for (size_t i = 0; i < c.events.size(); ++i)
            EXPECT_EQ(r.feed(c.events[i]), c.outcomes[i]) << c.what << ", event " << i;
        EXPECT_EQ(r.prompt.active(), c.prompt == After::open) << c.what;
        PromptResult res;
        const bool answered = r.prompt.poll(res);
        EXPECT_EQ(answered, c.prompt == After::cancelled) << c.what;
        if (answered) {
            EXPECT_FALSE(res.ok) << c.what;
        }
        EXPECT_EQ(r.log, Log{}) << c.what;
    }
}

// SDL maps the mouse through the letterbox of the renderer's logical size: the renderer
// watches its window's events as they are pushed, the way SDL's video backends push
// the events of the mouse and of the first finger. So these go through SDL's queue in
// window pixels, on the dummy video driver, with the window's hints.
class Letterbox : public ::testing::Test {
protected:
    void SetUp() override {
        SDL_setenv("SDL_VIDEODRIVER", "dummy", 1);
        SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
        SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "1");
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
        window_ = SDL_CreateWindow("input", 0, 0, 1280, 720, SDL_WINDOW_RESIZABLE);
        ASSERT_NE(window_, nullptr) << SDL_GetError();
        renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
        ASSERT_NE(renderer_, nullptr) << SDL_GetError();
        ASSERT_EQ(SDL_RenderSetLogicalSize(renderer_, static_cast<int>(kScreenW), static_cast<int>(kScreenH)), 0);
    }
    void TearDown() override {
        if (renderer_) SDL_DestroyRenderer(renderer_);
        if (window_) SDL_DestroyWindow(window_);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    // Hands everything in SDL's queue to the input, as the window's frame does.
    std::vector<Outcome> drain(Rig& r) {
        std::vector<Outcome> out;
        SDL_Event ev;
        while (SDL_PollEvent(&ev)) out.push_back(r.feed(ev));
        return out;
    }
    void push(SDL_Event ev) {
        if (ev.type == SDL_MOUSEMOTION) ev.motion.windowID = SDL_GetWindowID(window_);
        else ev.button.windowID = SDL_GetWindowID(window_);
        ASSERT_EQ(SDL_PushEvent(&ev), 1) << SDL_GetError();
    }
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
};

TEST_F(Letterbox, ClicksInWindowPixelsArriveInTheWorldsUnitsAndTheBarsAreOffTheScreen) {
    struct Size {
        int w, h;
        std::vector<Scenario> scenarios;
    };
    const std::vector<Size> sizes = {
        // Wider than 16:9: scale 1, bars of 160 px left and right.
        {1600, 720,
         {{"the picture's top-left pixel", {on(down(160, 0), {"s.press@0,0", "s.hold@0,0"}), on(up(160, 0), {"s.release@0,0"})}},
          {"its bottom-right pixel",
           {on(down(1439, 719), {"s.press@1279,719", "s.hold@1279,719"}), on(up(1439, 719), {"s.release@1279,719"})}},
          {"the left bar's last column", {on(down(159, 360), {"-@-1,360"}), on(up(159, 360), {"-@-1,360"})}},
          {"the right bar's first column", {on(down(1440, 360), {"-@1280,360"}), on(up(1440, 360), {"-@1280,360"})}},
          {"a drag from the middle into the left bar",
           {on(down(800, 360), {"s.press@640,360", "s.hold@640,360"}),
            on(motion(100, 360), {"s.leave@-60,360"}),
            on(up(100, 360), {"-@-60,360"})}}}},
        // Taller: scale 0.625, bars of 75 px above and below.
        {800, 600,
         {{"the picture's top-left pixel", {on(down(0, 75), {"s.press@0,0", "s.hold@0,0"}), on(up(0, 75), {"s.release@0,0"})}},
          {"its bottom-right pixel",
           {on(down(799, 524), {"s.press@1278,718", "s.hold@1278,718"}), on(up(799, 524), {"s.release@1278,718"})}},
          {"the middle", {on(down(400, 300), {"s.press@640,360", "s.hold@640,360"}), on(up(400, 300), {"s.release@640,360"})}},
          {"the top bar's last row", {on(down(400, 74), {"-@640,-1"}), on(up(400, 74), {"-@640,-1"})}},
          {"the bottom bar's first row", {on(down(400, 525), {"-@640,720"}), on(up(400, 525), {"-@640,720"})}}}},
        // Twice the size, no bars.
        {2560, 1440,
         {{"the bottom-right pixel",
           {on(down(2559, 1439), {"s.press@1279,719", "s.hold@1279,719"}), on(up(2559, 1439), {"s.release@1279,719"})}},
          {"a drag off the right edge and back",
           {on(down(2000, 20), {"s.press@1000,10", "s.hold@1000,10"}),
            on(motion(2600, 20), {"s.leave@1300,10"}),
            on(motion(2558, 20), {"s.hold@1279,10"}),
            on(up(2558, 20), {"s.release@1279,10"})}}}},
    };
    const std::vector<Place> full_screen = {{"s", 0, 0, "screen"}};
    for (const Size& size : sizes) {
        SCOPED_TRACE(std::to_string(size.w) + "x" + std::to_string(size.h));
        SDL_SetWindowSize(window_, size.w, size.h);
        {
            Rig r(full_screen);
            const std::vector<Outcome> outcomes = drain(r);
            EXPECT_NE(std::find(outcomes.begin(), outcomes.end(), Outcome::resized), outcomes.end())
                << "the new size reaches the window through the queue";
            int w = 0, h = 0;
            ASSERT_EQ(SDL_GetRendererOutputSize(renderer_, &w, &h), 0);
            ASSERT_EQ(w, size.w);
            ASSERT_EQ(h, size.h);
        }
        for (auto source : {as_mouse, as_touch}) {
            SCOPED_TRACE(source == as_mouse ? "mouse" : "finger");
            for (const Scenario& s : size.scenarios) {
                Rig r(full_screen);
                for (size_t i = 0; i < s.steps.size(); ++i) {
                    r.log.clear();
                    push(source(s.steps[i].ev));
                    EXPECT_EQ(drain(r), std::vector<Outcome>{Outcome::none}) << s.what << ", step " << i;
                    EXPECT_EQ(r.log, s.steps[i].seen) << s.what << ", step " << i;
                }
                EXPECT_FALSE(r.input.down()) << s.what;
            }
        }
    }
}

}  // namespace
}  // namespace sb::sdl
