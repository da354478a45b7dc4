// The window's retained canvas redraws only what changed, and what it shows is, pixel for
// pixel, what drawing the whole frame afresh shows: the real app, frame after frame, on
// two canvases at once, one drawing directly and one retained; and with the window's
// overlays (the name prompt, the advertisement card) over it, at two window sizes; with
// drawings between the frames (the playhead moved on, a press lit), which no frame
// after them shows; and a present with nothing new hands the display nothing.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/app.hpp"
#include "app/between_frames.hpp"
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

// The app on headless services with a data folder of its own, started.
struct HeadlessApp {
    test::TempDir dir;
    RecordingAudio audio;
    FileStorage storage{dir.path() + "/data"};
    HeadlessServices hs{audio, storage};
    App app{hs.services};
    HeadlessApp() { app.start(); }
};

// A tap on an element's centre: pressed and released in the next frame's input.
::testing::AssertionResult tap(App& app, const std::string& kind) {
    double sx = 0, sy = 0;
    if (!screen_centre(app.world(), kind, sx, sy)) return ::testing::AssertionFailure() << kind << " is not on the screen";
    app.engine().queue({PointerEvent::Type::press, sx, sy});
    app.engine().queue({PointerEvent::Type::release, 0, 0});
    return ::testing::AssertionSuccess();
}

// Every call to every canvas given.
class Both final : public Canvas {
public:
    Both(Canvas& a, Canvas& b) : all_{&a, &b} {}
    Both(Canvas& a, Canvas& b, Canvas& c) : all_{&a, &b, &c} {}
    void begin(double x, double y) override {
        for (Canvas* c : all_) c->begin(x, y);
    }
    void image(const std::string& n, double x, double y, double o) override {
        for (Canvas* c : all_) c->image(n, x, y, o);
    }
    void text(const TextStyle& s, double x, double y, const std::string& t) override {
        for (Canvas* c : all_) c->text(s, x, y, t);
    }
    void end() override {
        for (Canvas* c : all_) c->end();
    }

private:
    std::vector<Canvas*> all_;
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

// Where a second retained canvas draws, to compare with one: the same kind of target (a
// window's pixels keep the padding byte that a layer's copy to a surface drops).
struct Twin {
    Twin(bool on_window, Uint32 format, int w = 1280, int h = 720) {
        if (on_window) window = std::make_unique<WindowTarget>(w, h);
        else target = std::make_unique<Target>(format, w, h);
    }
    SDL_Renderer* renderer() const { return window ? window->renderer : target->renderer; }
    SDL_Surface* surface() const { return window ? window->surface() : target->surface; }
    std::unique_ptr<WindowTarget> window;
    std::unique_ptr<Target> target;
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

        HeadlessApp session;
        App& app = session.app;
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
                ASSERT_TRUE(tap(app, kind)) << kind << " in frame " << f;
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


std::string differs(SDL_Surface* a, SDL_Surface* b);

// The bytes of a surface's pixels.
std::vector<Uint8> pixels_of(SDL_Surface* s) {
    const auto* p = static_cast<const Uint8*>(s->pixels);
    return std::vector<Uint8>(p, p + static_cast<size_t>(s->pitch) * static_cast<size_t>(s->h));
}

// The columns in which two pictures of one size differ: [first, last], or {-1, -1}.
std::pair<int, int> differing_columns(const std::vector<Uint8>& a, const std::vector<Uint8>& b, int w, int pitch) {
    int first = -1, last = -1;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i]) {
            const int x = static_cast<int>((i % static_cast<size_t>(pitch)) / 4);
            if (x >= w) continue;
            first = first < 0 ? x : std::min(first, x);
            last = std::max(last, x);
        }
    return {first, last};
}

// The real app frame after frame on a canvas drawing directly and a retained one; the
// retained one also shows the display's refreshes between the frames: the playhead
// moved on by a share of the frame, and, now and then, a press lit on a pad. Every
// frame after them is, pixel for pixel, the frame drawn afresh; a refresh shows only
// the playhead's move and the lit pad, hands the display only those places, and one
// with nothing new hands it nothing.
void check_between(SDL_Surface* shown, SDL_Renderer* renderer, bool on_window) {
    Target direct(shown->format->format);
    ASSERT_NE(direct.renderer, nullptr) << SDL_GetError();
    // And a retained canvas that keeps nothing under the playhead: each drawing between
    // frames redraws every call that reaches a place, what the one that keeps the pixels
    // under it must show.
    const Twin afresh(on_window, shown->format->format);
    ASSERT_NE(afresh.renderer(), nullptr) << SDL_GetError();
    SdlCanvas a(direct.renderer, STEPBEAT_FONT_DIR, app_images());
    SdlCanvas b(renderer, STEPBEAT_FONT_DIR, app_images());
    SdlCanvas c(afresh.renderer(), STEPBEAT_FONT_DIR, app_images());
    for (SdlCanvas* k : {&a, &b, &c}) {
        k->set_clear_colour(Rgba{0.1f, 0.2f, 0.3f, 1});
        ASSERT_TRUE(k->set_scale(1.0)) << k->error();
    }
    b.set_retained(true);
    c.set_retained(true);
    c.set_keep_under(false);
    Both both(a, b, c);

    HeadlessApp session;
    App& app = session.app;
    const Rgba mark = kPressMark;
    int moves = 0, lit = 0, idle = 0;
    for (long long f = 0; f < 120; ++f) {
        if (f == 60 || f == 61 || f == 90) {
            ASSERT_TRUE(tap(app, f == 90 ? "stop_play_o" : "obj5"));
        }
        app.frame(both);
        a.present();
        b.present();
        c.present();
        SDL_RenderFlush(direct.renderer);
        SDL_RenderFlush(renderer);
        ASSERT_EQ(differs(direct.surface, shown), "") << "frame " << f << ", after the drawings between frames";
        if (f < 52) continue;
        const std::vector<Uint8> frame = pixels_of(shown);
        // Nothing new since the frame: nothing is handed over, and nothing drawn.
        ASSERT_TRUE(b.present_between("playhead", 0, {}, mark));
        EXPECT_EQ(b.pushed_rects(), 0) << "frame " << f;
        EXPECT_EQ(b.redrawn(), 0) << "frame " << f;
        ++idle;
        const Element* head = app.world().find("player_o");
        ASSERT_NE(head, nullptr);
        double last_dx = 0;
        size_t last_marks = 0;
        for (double share : {0.3, 0.7}) {
            const BetweenFrames between = between_frames(app, share);
            // A press waits for the next frame: light the pad it will reach.
            std::vector<Box> marks;
            if (f % 9 == 0) {
                const Box cell = app.world().box(*app.world().find("obj25"));
                marks.push_back(Box{cell.left - app.world().camera_x, cell.top, cell.right - app.world().camera_x, cell.bottom});
            }
            ASSERT_TRUE(b.present_between(between.moved, between.dx, marks, mark));
            ASSERT_TRUE(c.present_between(between.moved, between.dx, marks, mark));
            SDL_RenderFlush(renderer);
            SDL_RenderFlush(afresh.renderer());
            ASSERT_EQ(differs(afresh.surface(), shown), "") << "frame " << f << ", " << share << " of the way to the next";
            if (between.dx == 0 && marks.empty()) continue;
            // The same as the refresh before: again nothing is handed over.
            const bool same = between.dx == last_dx && marks.size() == last_marks;
            last_dx = between.dx;
            last_marks = marks.size();
            if (same) {
                EXPECT_EQ(b.pushed_rects(), 0) << "frame " << f;
                ++idle;
            } else {
                EXPECT_GT(b.pushed_rects(), 0) << "frame " << f;
            }
            // The window's pixels go to the display a rectangle at a time; a layer goes whole.
            if (on_window) {
                EXPECT_LT(b.pushed(), 0.25) << "frame " << f << ": only the places that changed go";
            }
            // What changed lies where the playhead was and went, and on the lit pad.
            const auto [first, last] = differing_columns(frame, pixels_of(shown), 1280, shown->pitch);
            ASSERT_GE(first, 0) << "frame " << f << ": the refresh showed nothing new";
            double lo = head->x - 13, hi = head->x + 13;
            const double to = head->x + between.dx;
            lo = std::min(lo, to - 13);
            hi = std::max(hi, to + 13);
            for (const Box& m : marks) {
                lo = std::min(lo, m.left - 1);
                hi = std::max(hi, m.right + 1);
            }
            if (between.dx < 0) {
                // Through the loop end: both ends of the grid.
                lo = 0;
                hi = 1280;
            }
            EXPECT_GE(first, lo - 1) << "frame " << f;
            EXPECT_LE(last, hi + 1) << "frame " << f;
            if (between.dx != 0) ++moves;
            if (!marks.empty()) ++lit;
        }
    }
    EXPECT_GT(moves, 50) << "the playhead never moved between frames";
    EXPECT_GT(lit, 5) << "no press was ever lit";
    EXPECT_GT(idle, 50);
}

TEST(RetainedCanvas, DrawingBetweenFramesNeverChangesWhatAFrameShows) {
    ASSERT_EQ(TTF_Init(), 0);
    {
        SCOPED_TRACE("on a layer");
        Target kept(SDL_PIXELFORMAT_ARGB8888);
        ASSERT_NE(kept.renderer, nullptr) << SDL_GetError();
        check_between(kept.surface, kept.renderer, false);
    }
    {
        SCOPED_TRACE("on the window's pixels");
        WindowTarget window;
        ASSERT_NE(window.renderer, nullptr) << SDL_GetError();
        check_between(window.surface(), window.renderer, true);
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

// A pixel's colour, its fourth byte (alpha or padding) left out.
Uint32 rgb_at(SDL_Surface* s, int x, int y) {
    Uint32 v = 0;
    std::memcpy(&v, static_cast<const Uint8*>(s->pixels) + static_cast<ptrdiff_t>(y) * s->pitch + static_cast<ptrdiff_t>(x) * 4, 4);
    return v & (s->format->Rmask | s->format->Gmask | s->format->Bmask);
}

// The prompt and the advertisement card are drawn by the window over the app's frame:
// the app's own frames on the saves screen with the card up and closed, a slot held
// until the prompt opens, a name typed letter by letter with the caret blinking, Enter,
// another slot's prompt cancelled by Escape. Every frame, drawn retained, is the frame
// drawn afresh. `shown` is what the retained canvas draws on, `renderer` its renderer.
void check_overlays(SDL_Surface* shown, SDL_Renderer* renderer, bool on_window) {
    Target direct(shown->format->format, shown->w, shown->h);
    ASSERT_NE(direct.renderer, nullptr) << SDL_GetError();
    const Twin afresh(on_window, shown->format->format, shown->w, shown->h);
    ASSERT_NE(afresh.renderer(), nullptr) << SDL_GetError();
    const double scale = std::min(shown->w / 1280.0, shown->h / 720.0);
    SdlCanvas a(direct.renderer, STEPBEAT_FONT_DIR, app_images());
    SdlCanvas b(renderer, STEPBEAT_FONT_DIR, app_images());
    SdlCanvas c(afresh.renderer(), STEPBEAT_FONT_DIR, app_images());
    for (SdlCanvas* k : {&a, &b, &c}) {
        k->set_clear_colour(Rgba{0.1f, 0.2f, 0.3f, 1});
        ASSERT_TRUE(k->set_scale(scale)) << k->error();
    }
    b.set_retained(true);
    c.set_retained(true);
    c.set_keep_under(false);
    Both both(a, b, c);

    test::TempDir dir;
    RecordingAudio audio;
    FileStorage storage(dir.path() + "/data");
    HeadlessServices hs(audio, storage);
    SdlPrompt prompt;
    StandInAds ads([scale] { return scale; });
    Services services{audio, storage, prompt, hs.links, ads, hs.display};
    App app(services);
    app.start();

    const std::string name = "Night #1 groove";
    bool card_seen = false, saved = false, cancelled = false, dimmed = false;
    int moved = 0;
    long long held = -1, typing = -1;
    int prompts = 0;
    for (long long f = 0; f < 400 && !cancelled; ++f) {
        // The card the sequencer's first frame puts up, closed after a while as a user would.
        if (ads.card_up()) {
            card_seen = true;
            if (f % 20 == 0) ads.handle(key_down(SDLK_ESCAPE));
        } else if (f == 80) {
            ASSERT_TRUE(tap(app, "goto_training_o")) << "in frame " << f;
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
        for (SdlCanvas* k : {&a, &b, &c}) {
            prompt.draw(*k, static_cast<double>(f) / 30);
            ads.draw(*k);
        }
        dimmed = dimmed || prompt.active();
        a.present();
        b.present();
        c.present();
        SDL_RenderFlush(direct.renderer);
        SDL_RenderFlush(renderer);
        const std::string why = differs(direct.surface, shown);
        ASSERT_EQ(why, "") << "frame " << f << (prompt.active() ? " (the prompt open)" : "")
                           << (ads.card_up() ? " (the card up)" : "");
        // The card's backdrop is the whole window's, its letterbox bars' too: the window's
        // corner wears the colour of the world's corner under it.
        if (ads.card_up()) {
            const int ox = (shown->w - static_cast<int>(std::lround(1280 * scale))) / 2;
            const int oy = (shown->h - static_cast<int>(std::lround(720 * scale))) / 2;
            ASSERT_EQ(rgb_at(shown, 0, 0), rgb_at(shown, ox + 4, oy + 4)) << "frame " << f << " (the card up)";
        }
        // The playhead carried on under the card, as the refreshes between frames show it;
        // the pixels under it kept from then on.
        const BetweenFrames between = between_frames(app, 0.5);
        if (!between.moved.empty()) {
            ++moved;
            ASSERT_TRUE(b.present_between(between.moved, between.dx, {}, kPressMark));
            ASSERT_TRUE(c.present_between(between.moved, between.dx, {}, kPressMark));
            SDL_RenderFlush(renderer);
            SDL_RenderFlush(afresh.renderer());
            ASSERT_EQ(differs(afresh.surface(), shown), "") << "between frame " << f << " and the next";
        }
        if (saved && prompts == 2 && !prompt.active()) cancelled = true;
    }
    EXPECT_TRUE(card_seen) << "the advertisement card never came up";
    EXPECT_GT(moved, 20) << "the playhead was never carried on between frames";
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
            check_overlays(kept.surface, kept.renderer, false);
        }
        {
            SCOPED_TRACE("on the window's pixels, " + size);
            WindowTarget window(w, h);
            ASSERT_NE(window.renderer, nullptr) << SDL_GetError();
            check_overlays(window.surface(), window.renderer, true);
        }
    }
    TTF_Quit();
}


// A window made larger, smaller and of other shapes while the loop plays: from the first
// frame at a new size on, the retained window shows what drawing that frame afresh at
// that size shows, letterboxed in the window's middle (it once drew at the new scale in
// the first size's place: off to the top left, over pieces of the last frame). Sizes whose
// world is whole pixels: where it ends part way through one, the software renderer's own
// letterbox and the canvas's round its last row apart.
TEST(RetainedCanvas, AWindowOfANewSizeShowsWhatDrawingAfreshShowsThere) {
    ASSERT_EQ(TTF_Init(), 0);
    {
        WindowTarget window(1280, 720);
        ASSERT_NE(window.renderer, nullptr) << SDL_GetError();
        SdlCanvas b(window.renderer, STEPBEAT_FONT_DIR, app_images());
        b.set_clear_colour(Rgba{0.1f, 0.2f, 0.3f, 1});
        ASSERT_TRUE(b.set_scale(1.0)) << b.error();
        b.set_retained(true);
        HeadlessApp session;
        App& app = session.app;
        long long f = 0;
        for (; f < 56; ++f) {
            if (f == 52) {
                ASSERT_TRUE(tap(app, "obj1"));
            }
            app.frame(b);
            b.present();
        }
        for (const auto& [w, h] : std::vector<std::pair<int, int>>{{800, 600}, {480, 320}, {1920, 1080}, {1024, 900}, {1280, 720}}) {
            SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
            SDL_SetWindowSize(window.window, w, h);
            SDL_PumpEvents();
            const double scale = std::min(w / 1280.0, h / 720.0);
            ASSERT_TRUE(b.set_scale(scale)) << b.error();
            SDL_Surface* shown = window.surface();
            ASSERT_NE(shown, nullptr) << SDL_GetError();
            ASSERT_EQ(shown->w, w);
            Target direct(shown->format->format, w, h);
            ASSERT_NE(direct.renderer, nullptr) << SDL_GetError();
            SdlCanvas a(direct.renderer, STEPBEAT_FONT_DIR, app_images());
            a.set_clear_colour(Rgba{0.1f, 0.2f, 0.3f, 1});
            ASSERT_TRUE(a.set_scale(scale)) << a.error();
            Both both(a, b);
            for (const long long end = f + 6; f < end; ++f) {
                app.frame(both);
                a.present();
                b.present();
                SDL_RenderFlush(direct.renderer);
                SDL_RenderFlush(window.renderer);
                ASSERT_EQ(differs(direct.surface, shown), "") << "frame " << f;
            }
        }
    }
    TTF_Quit();
}

// A full pattern played loop after loop, what lies under the playhead kept from its first
// frame (as the window does): the places kept as pixels and copied when drawn again show,
// pixel for pixel, what drawing every frame afresh shows, and what a canvas that keeps no
// place shows between frames; after the first loop nearly every such place is a copy, and
// what is kept stays within its room.
void check_kept_places(SDL_Surface* shown, SDL_Renderer* renderer, bool on_window) {
    Target direct(shown->format->format);
    ASSERT_NE(direct.renderer, nullptr) << SDL_GetError();
    const Twin plain(on_window, shown->format->format);
    ASSERT_NE(plain.renderer(), nullptr) << SDL_GetError();
    SdlCanvas a(direct.renderer, STEPBEAT_FONT_DIR, app_images());
    SdlCanvas b(renderer, STEPBEAT_FONT_DIR, app_images());
    SdlCanvas c(plain.renderer(), STEPBEAT_FONT_DIR, app_images());
    for (SdlCanvas* k : {&a, &b, &c}) {
        k->set_clear_colour(Rgba{0.1f, 0.2f, 0.3f, 1});
        ASSERT_TRUE(k->set_scale(1.0)) << k->error();
    }
    b.set_retained(true);
    c.set_retained(true);
    c.set_place_memo(false);
    Both both(a, b, c);

    HeadlessApp session;
    App& app = session.app;
    // All thirty cells on, one every other frame, then four loops of ten steps.
    std::vector<std::pair<long long, std::string>> taps;
    for (int t = 0; t < 3; ++t)
        for (int s = 1; s <= 10; ++s) taps.emplace_back(52 + 2 * static_cast<long long>(taps.size()), "obj" + std::to_string(t * 20 + s));
    const long long loop = 80, first_loop_done = 112 + loop;
    SdlCanvas::MemoStats at_first_loop;
    for (long long f = 0; f < 112 + 4 * loop; ++f) {
        for (const auto& [frame, kind] : taps) {
            if (frame != f) continue;
            ASSERT_TRUE(tap(app, kind)) << kind;
        }
        app.frame(both);
        const std::string moving = between_frames(app, 0).moved;
        b.set_moving(moving);
        c.set_moving(moving);
        a.present();
        b.present();
        c.present();
        SDL_RenderFlush(direct.renderer);
        SDL_RenderFlush(renderer);
        ASSERT_EQ(differs(direct.surface, shown), "") << "frame " << f;
        if (f == first_loop_done) at_first_loop = b.memo_stats();
        // Every third frame a refresh between frames, half way to the next.
        if (f < 52 || f % 3 != 0) continue;
        const BetweenFrames between = between_frames(app, 0.5);
        ASSERT_TRUE(b.present_between(between.moved, between.dx, {}, kPressMark));
        ASSERT_TRUE(c.present_between(between.moved, between.dx, {}, kPressMark));
        SDL_RenderFlush(renderer);
        SDL_RenderFlush(plain.renderer());
        ASSERT_EQ(differs(plain.surface(), shown), "") << "between frame " << f << " and the next";
    }
    const SdlCanvas::MemoStats end = b.memo_stats();
    const long long hits = end.hits - at_first_loop.hits, misses = end.misses - at_first_loop.misses;
    EXPECT_GT(hits, 3 * loop) << "the fading cells were drawn again, not copied";
    // The kept places found were copied by the canvas itself, to the window or the layer
    // and to the pixels under the playhead alike.
    EXPECT_GT(b.present_stats().own_copies, hits / 2);
    EXPECT_LT(misses * 20, hits) << "after the first loop, a kept place is nearly always found";
    EXPECT_GT(end.bytes, 0u);
    EXPECT_LE(end.bytes, end.budget);
    EXPECT_EQ(c.memo_stats().hits, 0);
    EXPECT_EQ(c.memo_stats().bytes, 0u);
    // On the window's pixels the playhead was blended by the canvas itself, in the frames
    // (held to the canvas that draws afresh with SDL) and between them.
    if (on_window) EXPECT_GT(b.present_stats().own_blends, loop);
    else EXPECT_EQ(b.present_stats().own_blends, 0);
}

// A picture painted only in its left corner, a caption over its clear right side, and a
// small solid square that comes and goes over the caption.
class CaptionOnClear final : public ImageTable {
public:
    const ImageInfo* find(const std::string& name) const override {
        return name == "card" ? &card_ : name == "blip" ? &blip_ : nullptr;
    }
    Picture paint(const std::string& name, double scale) const override {
        if (name != "card") return {};
        Picture p;
        p.w = static_cast<int>(card_.w * scale);
        p.h = static_cast<int>(card_.h * scale);
        p.scale = scale;
        p.rgba.assign(static_cast<size_t>(p.w) * static_cast<size_t>(p.h) * 4, 0);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
                for (int k = 0; k < 4; ++k) p.rgba[(static_cast<size_t>(y) * static_cast<size_t>(p.w) + static_cast<size_t>(x)) * 4 + static_cast<size_t>(k)] = 255;
        p.captions.push_back(Caption{"WW", Font::f0, 28, 48, 2, Align::centre, Rgba{1, 1, 0, 1}});
        return p;
    }
    const std::vector<std::string>& names() const override { return names_; }

private:
    ImageInfo card_{96, 36, 0, 0, std::nullopt, 1};
    ImageInfo blip_{6, 6, 0, 0, Rgba{1, 0, 0, 1}, 1};
    std::vector<std::string> names_{"card", "blip"};
};

TEST(RetainedCanvas, AnEmptySquareOfAPictureIsOneThatItsCaptionsLeaveClearToo) {
    ASSERT_EQ(TTF_Init(), 0);
    {
        const CaptionOnClear table;
        Target direct(SDL_PIXELFORMAT_ARGB8888), kept(SDL_PIXELFORMAT_ARGB8888);
        ASSERT_NE(direct.renderer, nullptr) << SDL_GetError();
        ASSERT_NE(kept.renderer, nullptr) << SDL_GetError();
        SdlCanvas a(direct.renderer, STEPBEAT_FONT_DIR, table), b(kept.renderer, STEPBEAT_FONT_DIR, table);
        for (SdlCanvas* c : {&a, &b}) {
            c->set_clear_colour(Rgba{0, 0, 0, 1});
            ASSERT_TRUE(c->set_scale(1.0)) << c->error();
        }
        b.set_retained(true);
        // The square over the caption, then gone: only its place is drawn again.
        for (bool blip : {true, false}) {
            for (SdlCanvas* c : {&a, &b}) {
                c->begin(0, 0);
                c->image("card", 100, 100, 1);
                if (blip) c->image("blip", 144, 110, 1);
                c->end();
                c->present();
            }
            SDL_RenderFlush(direct.renderer);
            SDL_RenderFlush(kept.renderer);
            EXPECT_EQ(differs(direct.surface, kept.surface), "") << (blip ? "with" : "after") << " the square";
        }
        EXPECT_LT(b.redrawn(), 0.01) << "only the square's place was drawn again";
    }
    TTF_Quit();
}

TEST(RetainedCanvas, KeptPlacesShowWhatDrawingThemAgainShowsLoopAfterLoop) {
    ASSERT_EQ(TTF_Init(), 0);
    {
        SCOPED_TRACE("on a layer");
        Target kept(SDL_PIXELFORMAT_ARGB8888);
        ASSERT_NE(kept.renderer, nullptr) << SDL_GetError();
        check_kept_places(kept.surface, kept.renderer, false);
    }
    {
        SCOPED_TRACE("on the window's pixels");
        WindowTarget window;
        ASSERT_NE(window.renderer, nullptr) << SDL_GetError();
        check_kept_places(window.surface(), window.renderer, true);
    }
    TTF_Quit();
}

}  // namespace
}  // namespace sb::sdl
