// stepbeat_icon OUT.png [SIZE]: writes the app's icon, painted by the app's own painter,
// SIZE pixels square (the desktop entry's 256 by default; the page's manifest takes 192
// and 512). Deterministic; no window needed.
#include <SDL.h>
#include <SDL_image.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "model/places.hpp"
#include "shell/art.hpp"

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: stepbeat_icon OUT.png [SIZE]\n");
        return 2;
    }
    int size = static_cast<int>(sb::layout::kIconSize);
    if (argc == 3) {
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
        sb::Picture p = sb::art::paint(d, size / sb::layout::kIconSize);
        if (p.w != size || p.h != size) {
            std::fprintf(stderr, "stepbeat_icon: the painter gave %dx%d for %d\n", p.w, p.h, size);
            return 1;
        }
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(p.rgba.data(), p.w, p.h, 32, p.w * 4,
                                                            SDL_PIXELFORMAT_RGBA32);
        const bool ok = s && IMG_SavePNG(s, argv[1]) == 0;
        if (s) SDL_FreeSurface(s);
        if (!ok) std::fprintf(stderr, "stepbeat_icon: cannot write %s: %s\n", argv[1], SDL_GetError());
        return ok ? 0 : 1;
    }
    std::fprintf(stderr, "stepbeat_icon: the image table has no app_icon\n");
    return 1;
}
