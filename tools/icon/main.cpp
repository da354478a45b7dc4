// stepbeat_icon OUT.png [SIZE] [--maskable]: writes the app's icon, painted by the app's
// own painter, SIZE pixels square (the desktop entry's 256 by default; the page's manifest
// takes 192 and 512). --maskable: for a launcher that cuts the icon to its own shape (a
// circle, a squircle): the whole square the app's ground colour, the icon painted smaller
// in its middle, so that all of it lies within the centred circle of 80 % of the square
// that every such shape keeps. Deterministic; no window needed.
#include <SDL.h>
#include <SDL_image.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "model/places.hpp"
#include "shell/art.hpp"

namespace {

// The share of a maskable icon's side the icon takes: its lanes (0.82 of its side wide,
// 0.7 high with the playhead) reach the circle of radius 0.4 at about 0.52 of the side
// from its centre, so a side of 0.76 keeps them within it.
constexpr double kMaskableShare = 0.76;

// The icon over a square of the app's ground, centred, with no alpha channel (opaque to
// its edges); null when SDL cannot.
SDL_Surface* on_ground(SDL_Surface* icon, int size) {
    SDL_Surface* ground = SDL_CreateRGBSurfaceWithFormat(0, size, size, 24, SDL_PIXELFORMAT_RGB24);
    if (!ground) return nullptr;
    const auto c = sb::art::theme::kBg;
    const auto u = [](float v) { return static_cast<Uint8>(v * 255.0f + 0.5f); };
    SDL_Rect at{(size - icon->w) / 2, (size - icon->h) / 2, icon->w, icon->h};
    if (SDL_FillRect(ground, nullptr, SDL_MapRGB(ground->format, u(c.r), u(c.g), u(c.b))) != 0 ||
        SDL_SetSurfaceBlendMode(icon, SDL_BLENDMODE_BLEND) != 0 || SDL_BlitSurface(icon, nullptr, ground, &at) != 0) {
        SDL_FreeSurface(ground);
        return nullptr;
    }
    return ground;
}

}  // namespace

int main(int argc, char** argv) {
    const bool maskable = argc == 4 && std::string(argv[3]) == "--maskable";
    if (argc < 2 || argc > 4 || (argc == 4 && !maskable)) {
        std::fprintf(stderr, "usage: stepbeat_icon OUT.png [SIZE] [--maskable]\n");
        return 2;
    }
    int size = static_cast<int>(sb::layout::kIconSize);
    if (argc >= 3) {
        char* end = nullptr;
        const long v = std::strtol(argv[2], &end, 10);
        if (end == argv[2] || *end != '\0' || v < 16 || v > 4096) {
            std::fprintf(stderr, "stepbeat_icon: SIZE is a whole number of pixels, 16 to 4096: %s\n", argv[2]);
            return 2;
        }
        size = static_cast<int>(v);
    }
    for (const sb::art::ImageDef& d : sb::art::image_defs()) {
        if (d.name != "app_icon") continue;
        const int side = maskable ? static_cast<int>(size * kMaskableShare) : size;
        sb::Picture p = sb::art::paint(d, side / sb::layout::kIconSize);
        if (p.w != side || p.h != side) {
            std::fprintf(stderr, "stepbeat_icon: the painter gave %dx%d for %d\n", p.w, p.h, side);
            return 1;
        }
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(p.rgba.data(), p.w, p.h, 32, p.w * 4,
                                                            SDL_PIXELFORMAT_RGBA32);
        SDL_Surface* out = s && maskable ? on_ground(s, size) : s;
        const bool ok = out && IMG_SavePNG(out, argv[1]) == 0;
        if (out && out != s) SDL_FreeSurface(out);
        if (s) SDL_FreeSurface(s);
        if (!ok) std::fprintf(stderr, "stepbeat_icon: cannot write %s: %s\n", argv[1], SDL_GetError());
        return ok ? 0 : 1;
    }
    std::fprintf(stderr, "stepbeat_icon: the image table has no app_icon\n");
    return 1;
}
