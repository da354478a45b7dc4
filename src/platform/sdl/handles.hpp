// handles.hpp: owning handles for SDL objects, so every one is released exactly once
// on every path. Relies on SDL2, SDL2_ttf.
#pragma once

#include <SDL.h>
#include <SDL_ttf.h>

#include <memory>

namespace sb::sdl {

template <class T, void (*Free)(T*)>
struct Deleter {
    void operator()(T* p) const {
        if (p) Free(p);
    }
};

using Window = std::unique_ptr<SDL_Window, Deleter<SDL_Window, SDL_DestroyWindow>>;
using Renderer = std::unique_ptr<SDL_Renderer, Deleter<SDL_Renderer, SDL_DestroyRenderer>>;
using Texture = std::unique_ptr<SDL_Texture, Deleter<SDL_Texture, SDL_DestroyTexture>>;
using Surface = std::unique_ptr<SDL_Surface, Deleter<SDL_Surface, SDL_FreeSurface>>;
using FontHandle = std::unique_ptr<TTF_Font, Deleter<TTF_Font, TTF_CloseFont>>;

// SDL_Init / SDL_Quit of some subsystems, TTF_Init / TTF_Quit.
class SdlInit {
public:
    explicit SdlInit(Uint32 flags) : ok_(SDL_InitSubSystem(flags) == 0), flags_(flags) {}
    ~SdlInit() {
        if (ok_) SDL_QuitSubSystem(flags_);
    }
    SdlInit(const SdlInit&) = delete;
    SdlInit& operator=(const SdlInit&) = delete;
    bool ok() const { return ok_; }

private:
    bool ok_;
    Uint32 flags_;
};

// SDL_Quit at the end of a scope: releases what SDL keeps beyond its subsystems
// (its D-Bus connection among them).
class SdlQuitAtExit {
public:
    SdlQuitAtExit() = default;
    ~SdlQuitAtExit() { SDL_Quit(); }
    SdlQuitAtExit(const SdlQuitAtExit&) = delete;
    SdlQuitAtExit& operator=(const SdlQuitAtExit&) = delete;
};

class TtfInit {
public:
    TtfInit() : ok_(TTF_Init() == 0) {}
    ~TtfInit() {
        if (ok_) TTF_Quit();
    }
    TtfInit(const TtfInit&) = delete;
    TtfInit& operator=(const TtfInit&) = delete;
    bool ok() const { return ok_; }

private:
    bool ok_;
};

}  // namespace sb::sdl
