// stepbeat_icon OUT.png: writes the app's icon, painted by the app's own painter, for
// the desktop entry. Deterministic; no window needed.
#include <SDL.h>
#include <SDL_image.h>

#include <cstdio>

#include "shell/art.hpp"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: stepbeat_icon OUT.png\n");
        return 2;
    }
    for (const sb::art::ImageDef& d : sb::art::image_defs()) {
        if (d.name != "app_icon") continue;
        sb::Picture p = sb::art::paint(d, 1);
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
