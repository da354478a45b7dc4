// The window's retained canvas redraws only what changed, and what it shows is, pixel for
// pixel, what drawing the whole frame afresh shows: the real app, frame after frame, on
// two canvases at once, one drawing directly and one retained.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_ttf.h>

#include <cstring>
#include <string>
#include <vector>

#include "app/app.hpp"
#include "app/script_driver.hpp"
#include "platform/headless/headless_services.hpp"
#include "platform/sdl/sdl_canvas.hpp"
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

// A software renderer on a surface of the given format.
struct Target {
    explicit Target(Uint32 format)
        : surface(SDL_CreateRGBSurfaceWithFormat(0, 1280, 720, 32, format)), renderer(SDL_CreateSoftwareRenderer(surface)) {}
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
    WindowTarget() {
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return;
        window = SDL_CreateWindow("t", 0, 0, 1280, 720, SDL_WINDOW_HIDDEN);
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

}  // namespace
}  // namespace sb::sdl
