// window_frame.hpp: one frame of the app in its window, as a callable that any host
// loop can drive: the desktop's paced loop, a phone's or a browser's main loop. It
// takes the window's events, runs the session's frame with its sounds placed at the
// frame's onset sample, draws the prompt's card over it, then the advertisements (a
// network's views lie over everything the app draws) and presents. Between frames it
// shows the display's refreshes (between_frames.hpp).
// Relies on SDL2 and the SDL backends.
#pragma once

#include <SDL.h>

#include <chrono>
#include <ostream>
#include <string>
#include <vector>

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
                sdl::WindowAds& ads, sdl::SdlAudio& audio, SDL_Renderer* renderer, std::ostream& err,
                FolderOwnSounds* own_sounds = nullptr)
        : session_(session), input_(session.app().engine(), {&ads, &prompt}), canvas_(canvas),
          app_canvas_(app_canvas), prompt_(prompt), ads_(ads), audio_(audio), renderer_(renderer), err_(err),
          own_sounds_(own_sounds) {}

    // Runs one frame whose ideal start is `start` on the audio clock (samples). False
    // when the app is to stop: the window was closed, or the script failed (status 1).
    bool operator()(double start);
    // Between frames: the window's events are taken (a press waits for the next frame,
    // as always) and a press lit at once on the controls it will reach; on a refresh of
    // the display, the last frame is shown again with the playhead where `now` puts it in
    // the frame that started at `start` and lasts `period` (clock ticks). Nothing of the
    // app runs. False when the app is to stop.
    bool between(double start, double period, double now, bool refresh);

    int status() const { return status_; }
    // When the first frame was presented; the clock's epoch before.
    std::chrono::steady_clock::time_point first_present() const { return first_present_; }

private:
    // Blocks while the app is in the background; false when it is closed meanwhile.
    bool wait_for_resume();
    // Takes the window's events; false when it was closed.
    bool take_events();
    // Lights a press that waits for its frame; true when what is lit changed.
    bool mark_waiting_press();
    // The marks to show now: none once the world or its camera changed under them.
    const std::vector<Box>& marks();

    Session& session_;
    sdl::SdlInput input_;
    sdl::SdlCanvas& canvas_;
    Canvas& app_canvas_;
    sdl::SdlPrompt& prompt_;
    sdl::WindowAds& ads_;
    sdl::SdlAudio& audio_;
    SDL_Renderer* renderer_;
    std::ostream& err_;
    FolderOwnSounds* own_sounds_;
    int status_ = 0;
    std::chrono::steady_clock::time_point first_present_{};
    // A press lit by the window: from the moment it waits for its frame to the end of
    // the frame after the one that takes it (a pad answers in that frame), so the pad
    // never looks unpressed between the finger and the app's own look.
    struct Pressed {
        std::vector<Box> boxes;
        double x = -1, y = -1;  // where the press went down
        bool waiting = false;
        int frames = 0;         // app frames still to show it
        std::string world;
        double camera_x = 0, camera_y = 0;
    } pressed_;
    std::string moved_;  // the playhead's image and shift at the last refresh
    double shift_ = 0;
};

// Pixels per world unit of the letterboxed 1280 x 720 view.
double view_scale(SDL_Renderer* r);

}  // namespace sb
