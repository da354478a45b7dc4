/*
 * Wraps SDL's display, link, clipboard, icon and path calls for the app. Failures come back as a
 * value (false, an empty path, a message to show) or a fallback path, and strings SDL allocates
 * are copied and freed here. assets_dir() builds on base_path().
 */
#include "platform/sdl/sdl_services.hpp"

#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "platform/world.hpp"

namespace sb::sdl {

// Without a scale function one screen unit counts as one pixel; at a scale of 1.5, 1280 units give
// 1920.
double SdlDisplay::width() { return kScreenW * (scale_ ? scale_() : 1); }
double SdlDisplay::height() { return kScreenH * (scale_ ? scale_() : 1); }

void SdlDisplay::set_power_saving(bool on) {
    if (on) SDL_EnableScreenSaver();
    else SDL_DisableScreenSaver();
}

SdlLinks::SdlLinks(std::vector<std::string> allowed, Opener opener)
    : allowed_(std::move(allowed)), opener_(std::move(opener)) {
    if (!opener_) opener_ = [](const std::string& url) { SDL_OpenURL(url.c_str()); };
    // Filtered once here, so open() needs only an exact match: a listed address with anything
    // added is not opened.
    std::erase_if(allowed_, [](const std::string& url) { return url.rfind("https://", 0) != 0; });
}

void SdlLinks::open(const std::string& url) {
    if (std::find(allowed_.begin(), allowed_.end(), url) != allowed_.end()) opener_(url);
}

std::string SdlLinks::share(const std::string& url) {
    if (SDL_SetClipboardText(url.c_str()) != 0) return share_said::kNotCopied;
    return share_said::kCopied;
}

bool set_window_icon(SDL_Window* window, const Picture& icon) {
    // SDL will read w * h * 4 bytes through a bare pointer, so the buffer must hold exactly that:
    // 16 x 16 needs 1024.
    if (icon.w <= 0 || icon.h <= 0 || icon.rgba.size() != static_cast<size_t>(icon.w) * icon.h * 4) {
        SDL_SetError("the icon has no pixels");
        return false;
    }
    // SDL copies the pixels into the window manager's property: the surface may go.
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(icon.rgba.data()), icon.w, icon.h, 32,
                                                        icon.w * 4, SDL_PIXELFORMAT_RGBA32);
    if (!s) return false;
    SDL_SetWindowIcon(window, s);
    SDL_FreeSurface(s);
    return true;
}

bool gpu_available() {
#if defined(__linux__) && !defined(__ANDROID__)
    std::error_code ec;
    // With an error code a missing /dev/dri gives an empty listing instead of an exception, and
    // the answer is false.
    for (const auto& e : std::filesystem::directory_iterator("/dev/dri", ec))
        if (e.path().filename().string().rfind("renderD", 0) == 0) return true;
    return false;
#else
    return true;
#endif
}

std::string pref_path() {
    // An empty XDG_DATA_HOME means unset; SDL would otherwise build a path at the root.
    if (const char* x = SDL_getenv("XDG_DATA_HOME"); x && !*x) unsetenv("XDG_DATA_HOME");
    char* p = SDL_GetPrefPath("stepbeat", "stepbeat");
    if (!p) return {};
    std::string s(p);
    SDL_free(p);
    // SDL ends the path with a separator; without it, callers can append "/sounds" and the like.
    if (!s.empty() && s.back() == '/') s.pop_back();
    return s;
}

std::string assets_dir() {
    const std::string base = base_path();
    std::error_code ec;
    for (const std::string& dir : {base + "assets", base + "../share/stepbeat/assets"})
        if (std::filesystem::is_directory(dir + "/sounds", ec)) return dir;
    return base + "assets";
}

std::string base_path() {
    char* p = SDL_GetBasePath();
    if (!p) return "./";
    std::string s(p);
    SDL_free(p);
    return s;
}

}  // namespace sb::sdl
