#include "platform/sdl/sdl_services.hpp"

#include <SDL.h>

#include <cstdlib>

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

std::string base_path() {
    char* p = SDL_GetBasePath();
    if (!p) return "./";
    std::string s(p);
    SDL_free(p);
    return s;
}

}  // namespace sb::sdl
