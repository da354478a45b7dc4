// sdl_services.hpp: the small platform services on SDL2: the display (size, screen
// saver), links through the system's opener, and advertising for platforms without an
// ad network. Relies on SDL2 video.
#pragma once

#include <string>

#include "platform/ads.hpp"
#include "platform/display.hpp"
#include "platform/links.hpp"

namespace sb::sdl {

class SdlDisplay final : public Display {
public:
    double width() override;
    double height() override;
    // Off keeps the screen awake while a rhythm plays.
    void set_power_saving(bool on) override;
    // The loop presents every frame already; nothing to change.
    void set_direct_drawing() override {}
};

class SdlLinks final : public Links {
public:
    void open(const std::string& url) override;
};

// Desktop builds have no ad network: every call does nothing and the banner takes no
// room (0 x 0), so the layout's banner strip simply stays empty.
class NoAds final : public Ads {
public:
    void init(const std::string&, const std::string&) override {}
    void load_interstitial() override {}
    void show_interstitial() override {}
    void add_banner(const std::string&, int) override {}
    double banner_width() override { return 0; }
    double banner_height() override { return 0; }
    void move_banner(double, double) override {}
};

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
