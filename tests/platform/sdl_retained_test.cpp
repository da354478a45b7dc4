// The window's retained canvas redraws only what changed, and what it shows is, pixel for
// pixel, what drawing the whole frame afresh shows: the real app, frame after frame, on
// two canvases at once, one drawing directly and one retained; and with the window's
// overlays (the name prompt, the advertisement card) over it, at two window sizes.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/app.hpp"
#include "app/script_driver.hpp"
#include "platform/headless/headless_services.hpp"
#include "platform/sdl/sdl_ads.hpp"
#include "platform/sdl/sdl_canvas.hpp"
#include "platform/sdl/sdl_prompt.hpp"
#include "support/harness.hpp"

#ifndef STEPBEAT_FONT_DIR
#error "STEPBEAT_FONT_DIR must name the fonts folder"
#endif

namespace sb::sdl {
namespace {

// Every call to both canvases.
class Both final : public Canvas {
public:
    Both(Canvas& a, Canvas& b) : a_(a), b_(b) {}
    void begin(double x, double y) override {
        a_.begin(x, y);
        b_.begin(x, y);
    }
    void image(const std::string& n, double x, double y, double o) override {
        a_.image(n, x, y, o);
        b_.image(n, x, y, o);
    }
    void text(const TextStyle& s, double x, double y, const std::string& t) override {
        a_.text(s, x, y, t);
        b_.text(s, x, y, t);
    }
    void end() override {
        a_.end();
        b_.end();
    }

private:
    Canvas &a_, &b_;
};

// A software renderer on a surface of the given format, the world letterboxed into it.
struct Target {
    explicit Target(Uint32 format, int w = 1280, int h = 720)
        : surface(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, format)), renderer(SDL_CreateSoftwareRenderer(surface)) {
        if (renderer) SDL_RenderSetLogicalSize(renderer, 1280, 720);
    }
    ~Target() {
        SDL_DestroyRenderer(renderer);
        SDL_FreeSurface(surface);
    }
    SDL_Surface* surface;
    SDL_Renderer* renderer;
};

// A window of SDL's dummy video driver and the software renderer that draws on its own
// pixels, as the window draws without a GPU.
struct WindowTarget {
    explicit WindowTarget(int w = 1280, int h = 720) {
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return;
        window = SDL_CreateWindow("t", 0, 0, w, h, SDL_WINDOW_HIDDEN);
        if (window) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
        if (renderer) SDL_RenderSetLogicalSize(renderer, 1280, 720);
    }
    ~WindowTarget() {
        if (renderer) SDL_DestroyRenderer(renderer);
        if (window) SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    SDL_Surface* surface() const { return SDL_GetWindowSurface(window); }
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
};

// On a layer of its own (a surface's renderer, and any renderer with render targets) and
// on a window's own pixels.
void check_retained(SDL_Surface* shown, SDL_Renderer* renderer) {
    {
        Target direct(shown->format->format);
        ASSERT_NE(direct.renderer, nullptr) << SDL_GetError();
        SdlCanvas a(direct.renderer, STEPBEAT_FONT_DIR, app_images());
        SdlCanvas b(renderer, STEPBEAT_FONT_DIR, app_images());
        for (SdlCanvas* c : {&a, &b}) {
            c->set_clear_colour(Rgba{0.1f, 0.2f, 0.3f, 1});
            ASSERT_TRUE(c->set_scale(1.0)) << c->error();
        }
        b.set_retained(true);
        Both both(a, b);

        test::TempDir dir;
        RecordingAudio audio;
        FileStorage storage(dir.path() + "/data");
        HeadlessServices hs(audio, storage);
        App app(hs.services);
        app.start();
        // Taps: cells on and off, a nudge, the sound screen and back (the camera moves
        // and fades cover the screen), the tempo, play and pause.
        const std::vector<std::pair<long long, std::string>> taps = {
            {52, "obj1"},     {54, "obj3"},      {56, "obj25"},          {58, "obj47"},     {60, "obj3"},
            {64, "go_right_o"}, {66, "obj25"},   {68, "go_right_o"},     {72, "spd_plus"},  {76, "end_minus"},
            {80, "go_to_snd_room"}, {100, "go_to_main_room"}, {118, "stop_play_o"}, {124, "stop_play_o"}};
        double redrawn = 0;
        int frames = 0;
        for (long long f = 0; f < 140; ++f) {
            for (const auto& [frame, kind] : taps) {
                if (frame != f) continue;
                double sx = 0, sy = 0;
                ASSERT_TRUE(screen_centre(app.world(), kind, sx, sy)) << kind << " in frame " << f;
                app.engine().queue({PointerEvent::Type::press, sx, sy});
                app.engine().queue({PointerEvent::Type::release, 0, 0});
            }
            app.frame(both);
            a.present();
            b.present();
            SDL_RenderFlush(direct.renderer);
            SDL_RenderFlush(renderer);
            ASSERT_EQ(direct.surface->pitch, shown->pitch);
            const auto* p = static_cast<const Uint8*>(direct.surface->pixels);
            const auto* q = static_cast<const Uint8*>(shown->pixels);
            const size_t bytes = static_cast<size_t>(direct.surface->pitch) * 720;
            if (std::memcmp(p, q, bytes) != 0) {
                size_t i = 0;
                while (p[i] == q[i]) ++i;
                const size_t px = i / 4;
                FAIL() << "frame " << f << " differs first at x " << px % 1280 << ", y " << px / 1280;
            }
            if (f >= 50) {
                redrawn += b.redrawn();
                ++frames;
            }
        }
        // And it did redraw little: far less than the whole screen on average.
        EXPECT_LT(redrawn / frames, 0.5);
    }
}

TEST(RetainedCanvas, ShowsWhatDrawingEveryFrameAfreshShows) {
    ASSERT_EQ(TTF_Init(), 0);
    {
        SCOPED_TRACE("on a layer");
        Target kept(SDL_PIXELFORMAT_ARGB8888);
        ASSERT_NE(kept.renderer, nullptr) << SDL_GetError();
        check_retained(kept.surface, kept.renderer);
    }
    {
        SCOPED_TRACE("on the window's pixels");
        WindowTarget window;
        ASSERT_NE(window.renderer, nullptr) << SDL_GetError();
        check_retained(window.surface(), window.renderer);
    }
    TTF_Quit();
}


SDL_Event key_down(SDL_Keycode k) {
    SDL_Event ev{};
    ev.type = SDL_KEYDOWN;
    ev.key.keysym.sym = k;
    return ev;
}

SDL_Event typed(const std::string& utf8) {
    SDL_Event ev{};
    ev.type = SDL_TEXTINPUT;
    utf8.copy(ev.text.text, sizeof ev.text.text - 1);
    return ev;
}

// The same pixels, the letterbox bars included, to a level of rounding: the direct canvas
// blends through the renderer's logical scaling, which may round a faded edge one level
// apart. Empty when they agree; where they first differ otherwise.
std::string differs(SDL_Surface* a, SDL_Surface* b) {
    if (a->w != b->w || a->h != b->h || a->pitch != b->pitch) return "the surfaces differ in size";
    const auto* p = static_cast<const Uint8*>(a->pixels);
    const auto* q = static_cast<const Uint8*>(b->pixels);
    if (std::memcmp(p, q, static_cast<size_t>(a->pitch) * static_cast<size_t>(a->h)) == 0) return "";
    for (int y = 0; y < a->h; ++y)
        for (int x = 0; x < a->w * 4; ++x) {
            const size_t i = static_cast<size_t>(y) * static_cast<size_t>(a->pitch) + static_cast<size_t>(x);
            if (std::abs(p[i] - q[i]) > 1)
                return "differs first at x " + std::to_string(x / 4) + ", y " + std::to_string(y) + " (" +
                       std::to_string(p[i]) + " drawn afresh, " + std::to_string(q[i]) + " retained)";
        }
    return "";
}

// The prompt and the advertisement card are drawn by the window over the app's frame:
// the app's own frames on the saves screen with the card up and closed, a slot held
// until the prompt opens, a name typed letter by letter with the caret blinking, Enter,
// another slot's prompt cancelled by Escape. Every frame, drawn retained, is the frame
// drawn afresh. `shown` is what the retained canvas draws on, `renderer` its renderer.
void check_overlays(SDL_Surface* shown, SDL_Renderer* renderer) {
    Target direct(shown->format->format, shown->w, shown->h);
    ASSERT_NE(direct.renderer, nullptr) << SDL_GetError();
    const double scale = std::min(shown->w / 1280.0, shown->h / 720.0);
    SdlCanvas a(direct.renderer, STEPBEAT_FONT_DIR, app_images());
    SdlCanvas b(renderer, STEPBEAT_FONT_DIR, app_images());
    for (SdlCanvas* c : {&a, &b}) {
        c->set_clear_colour(Rgba{0.1f, 0.2f, 0.3f, 1});
        ASSERT_TRUE(c->set_scale(scale)) << c->error();
    }
    b.set_retained(true);
    Both both(a, b);

    test::TempDir dir;
    RecordingAudio audio;
    FileStorage storage(dir.path() + "/data");
    HeadlessServices hs(audio, storage);
    SdlPrompt prompt;
    StandInAds ads([scale] { return scale; });
    Services services{audio, storage, prompt, hs.links, ads, hs.display};
    App app(services);
    app.start();

    const auto tap = [&app](const std::string& kind, long long f) {
        double sx = 0, sy = 0;
        ASSERT_TRUE(screen_centre(app.world(), kind, sx, sy)) << kind << " in frame " << f;
        app.engine().queue({PointerEvent::Type::press, sx, sy});
        app.engine().queue({PointerEvent::Type::release, 0, 0});
    };
    const std::string name = "Night #1 groove";
    bool card_seen = false, saved = false, cancelled = false, dimmed = false;
    long long held = -1, typing = -1;
    int prompts = 0;
    for (long long f = 0; f < 400 && !cancelled; ++f) {
        // The card the sequencer's first frame puts up, closed after a while as a user would.
        if (ads.card_up()) {
            card_seen = true;
            if (f % 20 == 0) ads.handle(key_down(SDLK_ESCAPE));
        } else if (f == 80) {
            tap("goto_training_o", f);
        } else if (f == 110 || (saved && held < 0 && !prompt.active() && prompts == 1)) {
            // Hold a slot until it asks for a name.
            double sx = 0, sy = 0;
            ASSERT_TRUE(screen_centre(app.world(), prompts == 0 ? "save3_o" : "save4_o", sx, sy));
            app.engine().queue({PointerEvent::Type::press, sx, sy});
            held = f;
        }
        if (held >= 0 && prompt.active()) {
            app.engine().queue({PointerEvent::Type::release, 0, 0});
            held = -1;
            typing = f;
            ++prompts;
        }
        if (prompt.active() && typing >= 0) {
            // A letter a frame, a slip taken back, then Enter; the second prompt is cancelled.
            const long long k = f - typing;
            if (prompts == 1) {
                if (k < static_cast<long long>(name.size())) prompt.handle(typed(name.substr(static_cast<size_t>(k), 1)));
                else if (k == static_cast<long long>(name.size())) prompt.handle(typed("x"));
                else if (k == static_cast<long long>(name.size()) + 3) prompt.handle(key_down(SDLK_BACKSPACE));
                else if (k == static_cast<long long>(name.size()) + 12) {
                    EXPECT_EQ(prompt.text(), name);
                    prompt.handle(key_down(SDLK_RETURN));
                    saved = true;
                }
            } else if (k >= 2 && k < 6) {
                // Longer than the field: it shows the end, cut at the field's edge.
                prompt.handle(typed("a name longer than the field "));
            } else if (k == 9) {
                prompt.handle(key_down(SDLK_ESCAPE));
            }
        }
        app.frame(both);
        // The caret blinks on wall time: here, the frames' time at 30 frames a second.
        for (SdlCanvas* c : {&a, &b}) {
            prompt.draw(*c, static_cast<double>(f) / 30);
            ads.draw(*c);
        }
        dimmed = dimmed || prompt.active();
        a.present();
        b.present();
        SDL_RenderFlush(direct.renderer);
        SDL_RenderFlush(renderer);
        const std::string why = differs(direct.surface, shown);
        ASSERT_EQ(why, "") << "frame " << f << (prompt.active() ? " (the prompt open)" : "")
                           << (ads.card_up() ? " (the card up)" : "");
        if (saved && prompts == 2 && !prompt.active()) cancelled = true;
    }
    EXPECT_TRUE(card_seen) << "the advertisement card never came up";
    EXPECT_TRUE(dimmed && saved) << "the prompt never opened or was never answered";
    EXPECT_TRUE(cancelled) << "the second prompt was never cancelled";
    // And some frames after it, the saves screen alone.
    for (int f = 0; f < 5; ++f) {
        app.frame(both);
        a.present();
        b.present();
        SDL_RenderFlush(direct.renderer);
        SDL_RenderFlush(renderer);
        ASSERT_EQ(differs(direct.surface, shown), "") << f << " frames after the cancel";
    }
}

TEST(RetainedCanvas, ShowsThePromptAndTheCardAsDrawingAfreshDoesAtTwoSizes) {
    ASSERT_EQ(TTF_Init(), 0);
    // The world's size, and a window of another shape, letterboxed at three quarters.
    for (const auto& [w, h] : std::vector<std::pair<int, int>>{{1280, 720}, {960, 600}}) {
        const std::string size = std::to_string(w) + "x" + std::to_string(h);
        {
            SCOPED_TRACE("on a layer, " + size);
            Target kept(SDL_PIXELFORMAT_ARGB8888, w, h);
            ASSERT_NE(kept.renderer, nullptr) << SDL_GetError();
            check_overlays(kept.surface, kept.renderer);
        }
        {
            SCOPED_TRACE("on the window's pixels, " + size);
            WindowTarget window(w, h);
            ASSERT_NE(window.renderer, nullptr) << SDL_GetError();
            check_overlays(window.surface(), window.renderer);
        }
    }
    TTF_Quit();
}

}  // namespace
}  // namespace sb::sdl
