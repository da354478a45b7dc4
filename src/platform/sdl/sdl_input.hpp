// sdl_input.hpp: what the window receives, turned into the app's pointer events and
// the window's own requests (quit, a new size). The window's close button and Ctrl+Q
// quit; Escape and a phone's back key only close the panel that is up (the card, the
// name prompt), so no key throws a rhythm away. One pointer, taken from SDL's mouse
// stream only: SDL turns the first finger into mouse events, mapped through the
// letterbox by the renderer's logical size, and ignores further fingers.
//
//   event                              pointer up               pointer down
//   left button down                   press (x, y); down       -
//   motion                             -                        move (x, y)
//   left button up                     -                        release; up
//   focus lost                         -                        move off-screen, release; up
//   a panel up: its events go to it    -                        button up: as focus lost
//   a panel that holds the pointer     -                        as focus lost, after the
//     comes up (an advertisement)                                 frame that showed it
//   background, minimised              suspend                  suspend; the gesture as focus lost
//   a file dropped on the window       dropped (its path)       dropped (its path)
//   window uncovered                   exposed                  exposed
//
// Panels (modals: a full-screen advertisement, the name prompt) are asked first, in the
// order given, the one drawn on top first. A cancelled gesture (focus lost, a finger
// lifted over a panel) ends as if the finger slid off everything first, so no control
// sees a release it was not given. Relies on SDL2 events.
#pragma once

#include <SDL.h>

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "platform/engine.hpp"
#include "platform/sdl/modal.hpp"

namespace sb::sdl {

class SdlInput {
public:
    SdlInput(Engine& engine, std::initializer_list<Modal*> modals) : engine_(engine), modals_(modals) {}

    // play_pause: the desktop keyboard's Space, which the window turns into a tap on
    // the play/pause control.
    // suspend / resume: the app went to the background (a phone's home button, a call) or
    // its window was minimised, and came back.
    // dropped: a file was dropped on the window (over any panel: it is no pointer
    // event); its path is in take_dropped(). exposed: the window's pixels must be shown
    // again (it was uncovered).
    enum class Outcome { none, quit, resized, play_pause, suspend, resume, dropped, exposed, focused };
    // Takes the event's own memory too: a drop's file name is freed here.
    Outcome handle(const SDL_Event& ev);
    // The path of the file dropped last.
    std::string take_dropped() { return std::exchange(dropped_, {}); }
    // After each frame: a panel that came up in it and holds the pointer ends the app's
    // gesture at once, as if the finger slid off everything.
    void after_frame();

    bool down() const { return down_; }

private:
    void cancel_gesture();
    void pointer(const SDL_Event& ev);

    Engine& engine_;
    std::vector<Modal*> modals_;
    bool down_ = false;
    std::string dropped_;
};

}  // namespace sb::sdl
