// window_frame.hpp: one frame of the app in its window, as a callable that any host
// loop can drive: the desktop's paced loop, a phone's or a browser's main loop. It
// takes the window's events, runs the session's frame with its sounds placed at the
// frame's onset sample, draws the prompt's card over it, then the advertisements (a
// network's views lie over everything the app draws) and presents.
// Relies on SDL2 and the SDL backends.
#pragma once

#include <SDL.h>

#include <chrono>
#include <ostream>

#include "app/own_sound_folder.hpp"
#include "app/session.hpp"
#include "platform/sdl/sdl_ads.hpp"
#include "platform/sdl/sdl_audio.hpp"
#include "platform/sdl/sdl_canvas.hpp"
#include "platform/sdl/sdl_input.hpp"
#include "platform/sdl/sdl_prompt.hpp"

namespace sb {

class WindowFrame {
public:
    // app_canvas: what the app draws through, the window's canvas or a recorder over it.
    // own_sounds: where a file dropped on the window goes, and whose file work is done
    // between frames; none: drops are ignored.
    WindowFrame(Session& session, sdl::SdlCanvas& canvas, Canvas& app_canvas, sdl::SdlPrompt& prompt,
                sdl::StandInAds& ads, sdl::SdlAudio& audio, SDL_Renderer* renderer, std::ostream& err,
                FolderOwnSounds* own_sounds = nullptr)
        : session_(session), input_(session.app().engine(), {&ads, &prompt}), canvas_(canvas),
          app_canvas_(app_canvas), prompt_(prompt), ads_(ads), audio_(audio), renderer_(renderer), err_(err),
          own_sounds_(own_sounds) {}

    // Runs one frame whose ideal start is `start` on the audio clock (samples). False
    // when the app is to stop: the window was closed, or the script failed (status 1).
    bool operator()(double start);

    int status() const { return status_; }
    // When the first frame was presented; the clock's epoch before.
    std::chrono::steady_clock::time_point first_present() const { return first_present_; }

private:
    // Blocks while the app is in the background; false when it is closed meanwhile.
    bool wait_for_resume();

    Session& session_;
    sdl::SdlInput input_;
    sdl::SdlCanvas& canvas_;
    Canvas& app_canvas_;
    sdl::SdlPrompt& prompt_;
    sdl::StandInAds& ads_;
    sdl::SdlAudio& audio_;
    SDL_Renderer* renderer_;
    std::ostream& err_;
    FolderOwnSounds* own_sounds_;
    int status_ = 0;
    std::chrono::steady_clock::time_point first_present_{};
};

// Pixels per world unit of the letterboxed 1280 x 720 view.
double view_scale(SDL_Renderer* r);

}  // namespace sb
