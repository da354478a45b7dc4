#include "platform/sdl/sdl_services.hpp"

#include <SDL.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace sb::sdl {
namespace {

SDL_DisplayMode mode() {
    SDL_DisplayMode m{};
    if (SDL_GetCurrentDisplayMode(0, &m) != 0) m.w = m.h = 0;
    return m;
}

}  // namespace

double SdlDisplay::width() { return mode().w; }
double SdlDisplay::height() { return mode().h; }

void SdlDisplay::set_power_saving(bool on) {
    if (on) SDL_EnableScreenSaver();
    else SDL_DisableScreenSaver();
}

void SdlLinks::open(const std::string& url) { SDL_OpenURL(url.c_str()); }

bool gpu_available() {
#if defined(__linux__) && !defined(__ANDROID__)
    std::error_code ec;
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
