#include "hosts/desktop/window_run.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <fstream>
#include <memory>
#include <optional>

#include "app/beat_exports.hpp"
#include "app/mixer_sounds.hpp"
#include "app/own_sound_folder.hpp"
#include "app/paths.hpp"
#include "app/trace.hpp"
#include "hosts/desktop/window_frame.hpp"
#include "platform/headless/headless_services.hpp"
#include "platform/headless/recording_canvas.hpp"
#include "shell/art.hpp"
#include "platform/file_storage.hpp"
#include "platform/pacer.hpp"
#include "platform/sdl/frame_loop.hpp"
#include "platform/sdl/handles.hpp"
#include "platform/sdl/sdl_ads.hpp"
#include "platform/sdl/sdl_audio.hpp"
#include "platform/sdl/sdl_canvas.hpp"
#include "platform/sdl/sdl_input.hpp"
#include "platform/sdl/sdl_prompt.hpp"
#include "platform/sdl/sdl_services.hpp"
#include "platform/sndfile/sndfile_decoder.hpp"
#include "platform/sndfile/sndfile_writer.hpp"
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

std::string renderer_name(SDL_Renderer* r) {
    SDL_RendererInfo info{};
    return SDL_GetRendererInfo(r, &info) == 0 && info.name ? info.name : "unknown";
}

ExportPlace desktop_export_place(const std::string& data_dir) {
    std::string dir = music_dir();
    if (dir.empty()) dir = data_dir + "/exports";
    const char* home = std::getenv("HOME");
    const std::string h = home && *home ? std::string(home) + "/" : "";
    return {dir, !h.empty() && dir.rfind(h, 0) == 0 ? dir.substr(h.size()) : dir};
}

// Seconds between the display's refreshes: its mode's rate, 60 Hz when it gives none.
// STEPBEAT_REFRESH_HZ sets another (0: nothing drawn between the app's frames).
double refresh_seconds(SDL_Window* window) {
    if (const char* hz = SDL_getenv("STEPBEAT_REFRESH_HZ"); hz && *hz) {
        const double v = std::atof(hz);
        return v > 0 ? 1 / std::min(v, 1000.0) : 0;
    }
    SDL_DisplayMode mode{};
    const int display = SDL_GetWindowDisplayIndex(window);
    if (display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0 && mode.refresh_rate > 0)
        return 1.0 / mode.refresh_rate;
    return 1.0 / 60;
}

void no_display(std::ostream& err, const char* what) {
    err << "stepbeat: no display available (" << what << ": " << SDL_GetError()
        << "); use --headless, or export a rhythm with 'stepbeat export OUT.wav'\n";
}

// SDL falls back to a driver that shows nothing when there is no display; that is only
// wanted when asked for by name (SDL_VIDEODRIVER=dummy for runs without one). The
// driver's name, or "" (SDL's error set) when there is no real one.
std::string real_video_driver() {
    const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    const char* asked = SDL_getenv("SDL_VIDEODRIVER");
    if ((driver == "offscreen" || driver == "dummy") && !(asked && *asked)) {
        SDL_SetError("only the '%s' video driver could start", driver.c_str());
        return "";
    }
    return driver;
}

// A desktop window of the world's size, smaller if the screen is, or the size asked;
// phones fill it.
Window open_window(const WindowOptions& opt) {
    int w = static_cast<int>(kScreenW), h = static_cast<int>(kScreenH);
    SDL_Rect usable{};
    if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.w > 0 && usable.h > 0) {
        const double fit = std::min({1.0, usable.w / kScreenW, usable.h / kScreenH});
        w = static_cast<int>(kScreenW * fit);
        h = static_cast<int>(kScreenH * fit);
    }
    if (opt.width > 0) {
        w = opt.width;
        h = opt.height;
    }
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (mobile()) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    Window window(SDL_CreateWindow("stepbeat", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, flags));
    // Below the canvas's smallest scale a window would show only the middle of a screen.
    if (window && !mobile())
        SDL_SetWindowMinimumSize(window.get(), static_cast<int>(kScreenW * SdlCanvas::kMinScale),
                                 static_cast<int>(kScreenH * SdlCanvas::kMinScale));
    return window;
}

// No vsync: the loop paces itself, and a blocking present would fight the clock.
// Without a GPU, OpenGL would be a software rasteriser on many threads: SDL's own
// software renderer draws the same frames faster and starts in a fraction of the time.
Renderer open_renderer(SDL_Window* window) {
    const char* asked = SDL_getenv("SDL_RENDER_DRIVER");
    const bool software_first = !(asked && *asked) && !gpu_available();
    // And the window's pixels go straight to the display, not through an OpenGL texture;
    // so too when the software renderer is asked for by name, where SDL would otherwise
    // show its pixels through OpenGL, whose present lags behind the frame on a busy
    // machine without a GPU (a hint set in the environment still wins).
    if (software_first || (asked && std::string(asked) == "software"))
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    Renderer renderer(SDL_CreateRenderer(window, -1, software_first ? SDL_RENDERER_SOFTWARE : SDL_RENDERER_ACCELERATED));
    if (!renderer) renderer.reset(SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE));
    if (renderer) SDL_RenderSetLogicalSize(renderer.get(), static_cast<int>(kScreenW), static_cast<int>(kScreenH));
    return renderer;
}

// The sounds are loaded once, at the device's rate; a user's own sample in
// <data>/sounds replaces the built-in one of the same name. Without a device, or
// without the bank, the app plays silently, and says why: empty when it sounds.
std::string start_audio(SdlAudio& audio, SoundDecoder& decoder, const std::string& data_dir, std::ostream& err) {
    if (!audio.open()) {
        err << "stepbeat: no audio device (" << audio.error() << "); playing silently\n";
        return "no audio device";
    }
    make_sound_places(audio.mixer());
    SoundBank bank;
    std::string silent;
    if (load_sound_bank(decoder, assets_dir() + "/sounds", data_dir + "/sounds", audio.sample_rate(), bank, err)) {
        sounds_into_mixer(bank, audio.mixer());
    } else {
        err << "stepbeat: the sound bank could not be loaded; playing silently\n";
        silent = "its sounds could not be loaded";
    }
    audio.start();
    return silent;
}

// The data directory, and in it the folder for the user's own samples, there from the
// first run to be found.
void prepare_data_dir(const FileStorage& storage, std::ostream& err) {
    err << data_dir_report(storage.dir(), storage.usable());
    if (!storage.usable()) return;
    std::error_code ec;
    std::filesystem::create_directories(storage.dir() + "/sounds", ec);
}

// The display's refreshes between the app's frames move the playhead on and show a
// press at once; what the app's frames show, and the trace, stay as they are.
// The waits end on input where the video driver can wait for it; elsewhere SDL would
// poll every millisecond, and a press shows at the next refresh instead.
Refreshes display_refreshes(SDL_Window* window, const std::string& video_driver, WindowFrame& frame, LoopClock& clock) {
    Refreshes refreshes;
    refreshes.seconds = refresh_seconds(window);
    if (refreshes.seconds > 0)
        refreshes.draw = [&frame, &clock](double start, double period, bool refresh) {
            return frame.between(start, period, clock.now(), refresh);
        };
    refreshes.on_input = video_driver == "x11" || video_driver == "wayland" || video_driver == "windows" ||
                         video_driver == "cocoa";
    return refreshes;
}

void print_stats(std::ostream& err, const WindowOptions& opt, const WindowFrame& frame, const SdlCanvas& canvas,
                 SDL_Renderer* renderer, SdlAudio& audio, const LoopStats& loop, const Refreshes& refreshes) {
    // The steady clock's own reading too, so a bench can measure from before exec.
    using ms = std::chrono::duration<double, std::milli>;
    const auto shown = frame.first_present();
    err << "stepbeat: first frame presented " << std::round(ms(shown - opt.started).count() * 10) / 10
        << " ms after start, at steady clock " << std::chrono::duration<double>(shown.time_since_epoch()).count()
        << " s, " << canvas.scale() << " px per unit, renderer " << renderer_name(renderer) << "\n";
    const Mixer::Stats m = audio.mixer().stats();
    const SdlCanvas::PresentStats& presents = canvas.present_stats();
    err << "stepbeat: frames " << loop.frames << ", resyncs " << loop.resyncs << ", refreshes between frames "
        << loop.refreshes << " (display " << std::round(refreshes.seconds > 0 ? 1 / refreshes.seconds : 0)
        << " Hz), presents " << presents.presents << " of which " << presents.idle << " showed nothing, "
        << std::round(presents.presents > 0 ? presents.pushed / static_cast<double>(presents.presents) * 1e4 : 0) / 100
        << " % of the window's pixels shown a present";
    if (audio.running())
        err << "; audio " << audio.sample_rate() << " Hz f32 stereo, buffer " << audio.buffer_frames() << ", latency "
            << audio.latency() << " samples, voices " << m.voices << ", late " << m.late << ", dropped " << m.dropped
            << ", lost " << m.lost << ", longest callback gap " << std::round(audio.max_callback_gap() * 1e4) / 10.0
            << " ms";
    else
        err << "; no audio device";
    err << "\n";
    const SdlCanvas::MemoStats kept = canvas.memo_stats();
    err << "stepbeat: kept places copied " << kept.hits << ", drawn " << kept.misses << ", kept "
        << std::round(static_cast<double>(kept.bytes) / 1e5) / 10 << " of " << std::round(static_cast<double>(kept.budget) / 1e5) / 10
        << " MB\n";
}

// The window's backends, and the recorders a trace puts in front of them.
struct Backends {
    Backends(const WindowOptions& opt, SDL_Renderer* renderer, std::ostream& err)
        : storage(opt.data.empty() ? pref_path() : opt.data, err), pixels_per_unit([renderer] { return view_scale(renderer); }),
          links({settings.promo_link_1, settings.promo_link_2}),
          ads(pixels_per_unit, &links, {settings.promo_link_1, settings.promo_link_2}), display(pixels_per_unit),
          exports([this] { return desktop_export_place(storage.dir()); }, storage.dir(), assets_dir() + "/sounds",
                  export_decoder, export_writer, err) {}
    FileStorage storage;
    SdlAudio audio;
    SndfileDecoder decoder;
    SdlPrompt prompt;
    const Settings settings = default_settings();
    std::function<double()> pixels_per_unit;
    SdlLinks links;
    // Its GET buttons open the two promotion links through the same opener.
    StandInAds ads;
    SdlDisplay display;
    // The saves screen's export: into the user's music folder, else the data directory's
    // exports/, said as the user knows the folder ("Music", not /home/...).
    SndfileDecoder export_decoder;
    SndfileWriter export_writer;
    BeatExports exports;
};

// A trace of the window's frames keeps the plays, texts and advertising and link calls
// as --headless does (not the prompt's), on their way to the real backends.
struct Traced {
    Traced(Backends& b, FolderOwnSounds& own, SdlCanvas& canvas)
        : tapped(&b.audio), ads(calls, &b.ads), links(calls, &b.links), exports(calls, b.exports),
          own_sounds(calls, &own), recording(canvas) {}
    TappedAudio tapped;
    CallLog calls;
    RecordingAds ads;
    RecordingLinks links;
    RecordingExports exports;
    RecordingOwnSounds own_sounds;
    RecordingCanvas recording;
};

// The app in the window, on its services, frame after frame until it stops.
int run_app(const WindowOptions& opt, const Script& script, const std::string& video_driver, SDL_Window* window,
            SDL_Renderer* renderer, SdlCanvas& canvas, std::ostream& err) {
    Backends b(opt, renderer, err);
    prepare_data_dir(b.storage, err);
    // Started from a desktop's menu, no one reads stderr: a silent window says so where
    // it can be seen.
    if (const std::string silent = start_audio(b.audio, b.decoder, b.storage.dir(), err); !silent.empty())
        SDL_SetWindowTitle(window, ("stepbeat (no sound: " + silent + ")").c_str());
    std::unique_ptr<std::ofstream> trace;
    if (!opt.trace.empty()) {
        trace = std::make_unique<std::ofstream>(opt.trace, std::ios::binary | std::ios::trunc);
        if (!*trace) {
            err << "stepbeat: cannot write the trace file " << opt.trace << "\n";
            return 2;
        }
    }
    // A file dropped on the window becomes the user's own sound, in their sound folder.
    FolderOwnSounds own_sounds(b.decoder, assets_dir() + "/sounds", b.storage.dir() + "/sounds",
                               b.audio.running() ? &b.audio.mixer() : nullptr, err);
    Traced t(b, own_sounds, canvas);
    const bool traced = trace != nullptr;
    OwnSounds* own = traced ? static_cast<OwnSounds*>(&t.own_sounds) : &own_sounds;
    Services services{traced ? static_cast<Audio&>(t.tapped) : b.audio,
                      b.storage,
                      b.prompt,
                      traced ? static_cast<Links&>(t.links) : b.links,
                      traced ? static_cast<Ads&>(t.ads) : b.ads,
                      b.display,
                      traced ? static_cast<Exports*>(&t.exports) : &b.exports,
                      b.storage.usable() ? own : nullptr};
    Session session(services, script, opt.script,
                    [&b](bool ok, const std::string& text) { return b.prompt.answer(ok, text); });
    WindowFrame frame(session, canvas, traced ? static_cast<Canvas&>(t.recording) : canvas, b.prompt, b.ads, b.audio,
                      renderer, err, b.storage.usable() ? &own_sounds : nullptr);
    DeviceClock device_clock(b.audio);
    CounterClock counter_clock(kSampleRate);
    LoopClock& clock = b.audio.running() ? static_cast<LoopClock&>(device_clock) : counter_clock;

    std::optional<double> first;
    bool icon_set = false;
    session.app().history().opened = opt.open;
    session.start();
    const auto paced = [&](double start) {
        if (!first) first = start;
        if (opt.frames >= 0 && session.frames_run() >= opt.frames) return false;
        if (opt.seconds >= 0 && (start - *first) / clock.ticks_per_second() >= opt.seconds) return false;
        if (!frame(start)) return false;
        // The icon is the app's own picture, painted in-process (3 ms) once the first
        // frame is on the screen, so that it costs the start-up nothing.
        if (!icon_set) {
            icon_set = true;
            if (!set_window_icon(window, app_images().paint("app_icon", 1)))
                err << "stepbeat: the window has no icon: " << SDL_GetError() << "\n";
        }
        if (trace) {
            write_trace_line(*trace, session.app(), FrameRecord{t.tapped.take(), t.calls.take(), &t.recording.texts});
            trace->flush();  // a watcher may read it while the app runs
        }
        // Images not drawn yet are painted ahead, one a frame, while there is time:
        // the start-up screen leaves plenty, so the sequencer's first frame paints nothing.
        if (clock.now() - start < 0.5 * clock.ticks_per_second() / session.app().frame_rate()) canvas.warm_up();
        return true;
    };
    const Refreshes refreshes = display_refreshes(window, video_driver, frame, clock);
    const LoopStats loop = run_paced(clock, [&session] { return session.app().frame_rate(); }, paced, refreshes);
    if (opt.stats) print_stats(err, opt, frame, canvas, renderer, b.audio, loop, refreshes);
    return frame.status();
}

}  // namespace

int run_window(const WindowOptions& opt, std::ostream& err) {
    Script script;
    if (!load_run_script(opt.script, script, err)) return 2;
    SdlQuitAtExit quit_sdl;
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "1");
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "1");
    SdlInit video(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    const std::string video_driver = video.ok() ? real_video_driver() : "";
    if (video_driver.empty()) {
        no_display(err, "video");
        return 2;
    }
    TtfInit ttf;
    if (!ttf.ok()) {
        err << "stepbeat: cannot start the font renderer: " << TTF_GetError() << "\n";
        return 2;
    }
    Window window = open_window(opt);
    if (!window) {
        no_display(err, "window");
        return 2;
    }
    Renderer renderer = open_renderer(window.get());
    if (!renderer) {
        no_display(err, "renderer");
        return 2;
    }
    SdlCanvas canvas(renderer.get(), assets_dir() + "/fonts", app_images());
    canvas.set_clear_colour(art::theme::kBg);
    if (!canvas.set_scale(view_scale(renderer.get()))) {
        err << "stepbeat: " << canvas.error() << "\n";
        return 2;
    }
    // Each frame redraws only what changed since the last one. STEPBEAT_REDRAW=all draws
    // every frame whole instead: what the partial redraw must show, to compare it with.
    const char* redraw = SDL_getenv("STEPBEAT_REDRAW");
    canvas.set_retained(!(redraw && std::string(redraw) == "all"));
    return run_app(opt, script, video_driver, window.get(), renderer.get(), canvas, err);
}

}  // namespace sb
