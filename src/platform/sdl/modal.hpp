// modal.hpp: a panel in the window that, while it shows, takes the window's input before
// the app sees it (the name prompt, a full-screen advertisement). Relies on SDL2 events.
#pragma once

#include <SDL.h>

namespace sb::sdl {

class Modal {
public:
    virtual ~Modal() = default;
    // True when the event was the panel's: the app does not see it.
    virtual bool handle(const SDL_Event& ev) = 0;
    // True while the panel takes the pointer from the app at once, even from a finger
    // already down (a full-screen advertisement, as a phone's own window would).
    virtual bool holds_pointer() const { return false; }
};

}  // namespace sb::sdl
