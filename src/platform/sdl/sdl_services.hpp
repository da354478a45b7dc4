// sdl_services.hpp: the small platform services on SDL2: the display (size, screen
// saver), links through the system's opener, the window's icon. Relies on SDL2 video.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/display.hpp"
#include "platform/links.hpp"
#include "platform/picture.hpp"

struct SDL_Window;

namespace sb::sdl {

// The display the app sees is the view it draws on: the letterboxed 1280 x 720 screen
// units in the window, in pixels (a phone's whole display, less any bars).
class SdlDisplay final : public Display {
public:
    // pixels_per_unit: the view's pixels per screen unit, asked at each call.
    explicit SdlDisplay(std::function<double()> pixels_per_unit) : scale_(std::move(pixels_per_unit)) {}
    double width() override;
    double height() override;
    // Off keeps the screen awake while a rhythm plays.
    void set_power_saving(bool on) override;
    // The loop presents every frame already; nothing to change.
    void set_direct_drawing() override {}

private:
    std::function<double()> scale_;
};

// Opens only the links it was given (the app's two store links) and only https:// ones;
// anything else is dropped unopened, whoever asks.
class SdlLinks final : public Links {
public:
    using Opener = std::function<void(const std::string& url)>;
    // opener: what opens a link; the system's (SDL_OpenURL) when empty.
    explicit SdlLinks(std::vector<std::string> allowed, Opener opener = {});
    void open(const std::string& url) override;
    // Onto the clipboard.
    std::string share(const std::string& url) override;

private:
    std::vector<std::string> allowed_;
    Opener opener_;
};

// Gives the window its icon (what a task bar and a window switcher show), from a
// picture the app painted; false with SDL's reason in SDL_GetError() when it cannot.
bool set_window_icon(SDL_Window* window, const Picture& icon);

// False when the machine plainly has no graphics processor (on Linux: no DRM render
// node), so that OpenGL could only be a software rasteriser. True where unknown.
bool gpu_available();

// The per-user directory SDL chooses for the app (it follows XDG_DATA_HOME); empty
// when it cannot be made.
std::string pref_path();
// The directory of the running program, with a trailing '/'; "./" if unknown.
std::string base_path();
// The app's sounds and fonts: beside the program in a build tree (<exe>/assets), or
// where an install put them (<prefix>/share/stepbeat/assets beside <prefix>/bin).
std::string assets_dir();

}  // namespace sb::sdl
