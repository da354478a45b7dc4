#include "platform/sdl/window_run.hpp"

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>

#include "app/app.hpp"
#include "app/script_driver.hpp"
#include "platform/file_storage.hpp"
#include "platform/pacer.hpp"
#include "platform/sdl/frame_loop.hpp"
#include "platform/sdl/handles.hpp"
#include "platform/sdl/sdl_audio.hpp"
#include "platform/sdl/sdl_canvas.hpp"
#include "platform/sdl/sdl_prompt.hpp"
#include "platform/sdl/sdl_services.hpp"
#include "platform/sndfile/sndfile_decoder.hpp"
#include "sounds/sound_bank.hpp"

namespace sb {
namespace {

using namespace sb::sdl;

class DeviceClock final : public LoopClock {
public:
    explicit DeviceClock(SdlAudio& a) : audio_(a) {}
    double now() override { return audio_.clock(); }
    double ticks_per_second() const override { return audio_.sample_rate(); }

private:
    SdlAudio& audio_;
};

bool mobile() {
    const std::string p = SDL_GetPlatform();
    return p == "Android" || p == "iOS";
}

// Pixels per world unit of the letterboxed 1280 x 720 view.
double view_scale(SDL_Renderer* r) {
    int w = 0, h = 0;
    if (SDL_GetRendererOutputSize(r, &w, &h) != 0 || w <= 0 || h <= 0) return 1;
    return std::min(w / kScreenW, h / kScreenH);
}

void no_display(std::ostream& err, const char* what) {
    err << "stepbeat: no display available (" << what << ": " << SDL_GetError()
        << "); use --headless, or export a rhythm with 'stepbeat export OUT.wav'\n";
}

// The input the window receives, turned into the app's pointer and quit requests.
struct Input {
    Engine& engine;
    SdlPrompt& prompt;
    SdlCanvas& canvas;
    SDL_Renderer* renderer;
    bool down = false;
    bool quit = false;

    void pump() {
        SDL_Event ev;
        while (SDL_PollEvent(&ev)) {
            if (ev.type == SDL_QUIT) {
                quit = true;
                continue;
            }
            if (ev.type == SDL_WINDOWEVENT && ev.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                canvas.set_scale(view_scale(renderer));
                continue;
            }
            // The app lost the pointer with the button down (another window, a call on a
            // phone): the gesture is cancelled as if the finger slid off everything, so
            // no control sees a release it was not given.
            if (ev.type == SDL_WINDOWEVENT && ev.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
                cancel_gesture();
                continue;
            }
            if (prompt.handle(ev)) {
                // The prompt can open under a finger that is still down (a long press opens
                // it); that finger's lift must still end the app's gesture, off every control
                // behind the panel.
                if (ev.type == SDL_MOUSEBUTTONUP && ev.button.button == SDL_BUTTON_LEFT) cancel_gesture();
                continue;
            }
            handle(ev);
        }
    }

    // Ends a press as if the finger slid off everything first: controls see a leave,
    // never a release they were not given.
    void cancel_gesture() {
        if (!down) return;
        down = false;
        engine.queue({PointerEvent::Type::move, -1, -1});
        engine.queue({PointerEvent::Type::release, 0, 0});
    }

    void handle(const SDL_Event& ev) {
        using T = PointerEvent::Type;
        switch (ev.type) {
            case SDL_KEYDOWN:
                if (ev.key.keysym.sym == SDLK_ESCAPE || ev.key.keysym.sym == SDLK_AC_BACK) quit = true;
                break;
            // One pointer, from the mouse stream only: SDL turns the first finger into
            // mouse events (already mapped through the letterbox) and ignores the rest.
            case SDL_MOUSEBUTTONDOWN:
                if (ev.button.button != SDL_BUTTON_LEFT || down) break;
                down = true;
                engine.queue({T::press, static_cast<double>(ev.button.x), static_cast<double>(ev.button.y)});
                break;
            case SDL_MOUSEMOTION:
                if (down) engine.queue({T::move, static_cast<double>(ev.motion.x), static_cast<double>(ev.motion.y)});
                break;
            case SDL_MOUSEBUTTONUP:
                if (ev.button.button != SDL_BUTTON_LEFT || !down) break;
                down = false;
                engine.queue({T::release, 0, 0});
                break;
            default: break;
        }
    }
};

}  // namespace

int run_window(const WindowOptions& opt, std::ostream& err) {
    Script script;
    if (!load_run_script(opt.script, script, err)) return 2;
    SdlQuitAtExit quit_sdl;
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "1");
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "1");
    SdlInit video(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    if (!video.ok()) {
        no_display(err, "video");
        return 2;
    }
    // SDL falls back to a driver that shows nothing when there is no display; that is
    // only wanted when asked for by name (SDL_VIDEODRIVER=dummy for runs without one).
    const std::string video_driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    const char* asked = SDL_getenv("SDL_VIDEODRIVER");
    if ((video_driver == "offscreen" || video_driver == "dummy") && !(asked && *asked)) {
        SDL_SetError("only the '%s' video driver could start", video_driver.c_str());
        no_display(err, "video");
        return 2;
    }
    TtfInit ttf;
    if (!ttf.ok()) {
        err << "stepbeat: cannot start the font renderer: " << TTF_GetError() << "\n";
        return 2;
    }

    // A desktop window of the world's size, smaller if the screen is; phones fill it.
    int w = static_cast<int>(kScreenW), h = static_cast<int>(kScreenH);
    SDL_Rect usable{};
    if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.w > 0 && usable.h > 0) {
        const double fit = std::min({1.0, usable.w / kScreenW, usable.h / kScreenH});
        w = static_cast<int>(kScreenW * fit);
        h = static_cast<int>(kScreenH * fit);
    }
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (mobile()) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    Window window(SDL_CreateWindow("stepbeat", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, flags));
    if (!window) {
        no_display(err, "window");
        return 2;
    }
    // No vsync: the loop paces itself, and a blocking present would fight the clock.
    Renderer renderer(SDL_CreateRenderer(window.get(), -1, SDL_RENDERER_ACCELERATED));
    if (!renderer) renderer.reset(SDL_CreateRenderer(window.get(), -1, SDL_RENDERER_SOFTWARE));
    if (!renderer) {
        no_display(err, "renderer");
        return 2;
    }
    SDL_RenderSetLogicalSize(renderer.get(), static_cast<int>(kScreenW), static_cast<int>(kScreenH));
    SdlCanvas canvas(renderer.get(), base_path() + "assets/fonts");
    if (!canvas.set_scale(view_scale(renderer.get()))) {
        err << "stepbeat: " << canvas.error() << "\n";
        return 2;
    }

    FileStorage storage(opt.data.empty() ? pref_path() : opt.data);
    if (!storage.usable()) err << "stepbeat: cannot use the data directory " << storage.dir() << "\n";

    // The sounds are loaded once, at the device's rate; a user's own sample in
    // <data>/sounds replaces the built-in one of the same name.
    SdlAudio audio;
    if (audio.open()) {
        SoundBank bank;
        SndfileDecoder decoder;
        if (load_sound_bank(decoder, base_path() + "assets/sounds", storage.dir() + "/sounds", audio.sample_rate(),
                            bank, err)) {
            for (int asset = 0; asset < kAssetCount; ++asset)
                audio.mixer().set_sound(asset, std::move(bank.sounds[static_cast<size_t>(asset)].samples));
        } else {
            err << "stepbeat: the sound bank could not be loaded; playing silently\n";
        }
        audio.start();
    } else {
        err << "stepbeat: no audio device (" << audio.error() << "); playing silently\n";
    }
    SdlPrompt prompt;
    SdlLinks links;
    NoAds ads;
    SdlDisplay display;
    Services services{audio, storage, prompt, links, ads, display};
    App app(services);
    std::optional<ScriptDriver> driver;
    if (!opt.script.empty())
        driver.emplace(script, opt.script, app,
                       [&prompt](bool ok, const std::string& text) { return prompt.answer(ok, text); });

    Input input{app.engine(), prompt, canvas, renderer.get()};
    DeviceClock device_clock(audio);
    CounterClock counter_clock(kSampleRate);
    LoopClock& clock = audio.running() ? static_cast<LoopClock&>(device_clock) : counter_clock;

    int status = 0;
    long long f = 0;
    std::optional<double> first;
    app.start();
    const auto frame = [&](double start) {
        input.pump();
        if (input.quit) return false;
        if (!first) first = start;
        if (opt.frames >= 0 && f >= opt.frames) return false;
        if (opt.seconds >= 0 && (start - *first) / clock.ticks_per_second() >= opt.seconds) return false;
        if (driver && !driver->before_frame(f)) {
            err << "stepbeat: " << driver->error() << "\n";
            status = 1;
            return false;
        }
        audio.set_frame_onset(onset_sample(start, audio.latency()));
        app.frame(canvas);
        prompt.draw(canvas, f);
        SDL_RenderPresent(renderer.get());
        ++f;
        return true;
    };
    const LoopStats loop = run_paced(clock, [&app] { return app.frame_rate(); }, frame);

    if (opt.stats) {
        const Mixer::Stats m = audio.mixer().stats();
        err << "stepbeat: frames " << loop.frames << ", resyncs " << loop.resyncs;
        if (audio.running())
            err << "; audio " << audio.sample_rate() << " Hz f32 stereo, buffer " << audio.buffer_frames()
                << ", latency " << audio.latency() << " samples, voices " << m.voices << ", late " << m.late
                << ", dropped " << m.dropped << ", lost " << m.lost << ", longest callback gap "
                << std::round(audio.max_callback_gap() * 1e4) / 10.0 << " ms";
        else
            err << "; no audio device";
        err << "\n";
    }
    return status;
}

}  // namespace sb
