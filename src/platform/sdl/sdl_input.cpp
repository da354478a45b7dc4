#include "platform/sdl/sdl_input.hpp"

namespace sb::sdl {

SdlInput::Outcome SdlInput::handle(const SDL_Event& ev) {
    if (ev.type == SDL_QUIT) return Outcome::quit;
    // SDL hands the name over to be freed by whoever takes the event; a dropped text is
    // not used.
    if (ev.type == SDL_DROPFILE || ev.type == SDL_DROPTEXT) {
        const bool file = ev.type == SDL_DROPFILE && ev.drop.file;
        if (file) dropped_ = ev.drop.file;
        SDL_free(ev.drop.file);
        return file ? Outcome::dropped : Outcome::none;
    }
    // Ctrl+Q is the keyboard's way to close the window, over any panel as the close
    // button works; never on a repeat, so a held key quits once.
    if (ev.type == SDL_KEYDOWN && !ev.key.repeat && ev.key.keysym.sym == SDLK_q && (ev.key.keysym.mod & KMOD_CTRL) &&
        !(ev.key.keysym.mod & (KMOD_ALT | KMOD_GUI)))
        return Outcome::quit;
    // Leaving, a finger may still be down: its gesture ends off every control.
    if (ev.type == SDL_APP_WILLENTERBACKGROUND ||
        (ev.type == SDL_WINDOWEVENT && ev.window.event == SDL_WINDOWEVENT_MINIMIZED)) {
        cancel_gesture();
        return Outcome::suspend;
    }
    if (ev.type == SDL_APP_DIDENTERFOREGROUND ||
        (ev.type == SDL_WINDOWEVENT && ev.window.event == SDL_WINDOWEVENT_RESTORED))
        return Outcome::resume;
    if (ev.type == SDL_WINDOWEVENT && ev.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) return Outcome::resized;
    if (ev.type == SDL_WINDOWEVENT && ev.window.event == SDL_WINDOWEVENT_EXPOSED) return Outcome::exposed;
    // Back from another window, which may be another stepbeat that saved meanwhile.
    if (ev.type == SDL_WINDOWEVENT && ev.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) return Outcome::focused;
    // The app lost the pointer with the button down (another window, a call on a phone).
    if (ev.type == SDL_WINDOWEVENT && ev.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
        cancel_gesture();
        return Outcome::none;
    }
    for (Modal* m : modals_) {
        if (!m->handle(ev)) continue;
        // A panel can open under a finger that is still down (a long press opens the
        // prompt, a counted tap an advertisement); that finger's lift must still end the
        // app's gesture, off every control behind the panel.
        if (ev.type == SDL_MOUSEBUTTONUP && ev.button.button == SDL_BUTTON_LEFT) cancel_gesture();
        return Outcome::none;
    }
    // Escape and the back key close what is open, nothing more: a second press after
    // the panel went would otherwise throw the rhythm away unasked.
    if (ev.type == SDL_KEYDOWN && (ev.key.keysym.sym == SDLK_ESCAPE || ev.key.keysym.sym == SDLK_AC_BACK))
        return Outcome::none;
    if (ev.type == SDL_KEYDOWN && !ev.key.repeat && ev.key.keysym.sym == SDLK_SPACE && !down_)
        return Outcome::play_pause;
    pointer(ev);
    return Outcome::none;
}

void SdlInput::after_frame() {
    for (const Modal* m : modals_)
        if (m->holds_pointer()) cancel_gesture();
}

void SdlInput::cancel_gesture() {
    if (!down_) return;
    down_ = false;
    engine_.queue({PointerEvent::Type::move, -1, -1});
    engine_.queue({PointerEvent::Type::release, 0, 0});
}

void SdlInput::pointer(const SDL_Event& ev) {
    using T = PointerEvent::Type;
    switch (ev.type) {
        case SDL_MOUSEBUTTONDOWN:
            if (ev.button.button != SDL_BUTTON_LEFT || down_) break;
            down_ = true;
            engine_.queue({T::press, static_cast<double>(ev.button.x), static_cast<double>(ev.button.y)});
            break;
        case SDL_MOUSEMOTION:
            if (down_) engine_.queue({T::move, static_cast<double>(ev.motion.x), static_cast<double>(ev.motion.y)});
            break;
        case SDL_MOUSEBUTTONUP:
            if (ev.button.button != SDL_BUTTON_LEFT || !down_) break;
            down_ = false;
            engine_.queue({T::release, 0, 0});
            break;
        default: break;
    }
}

}  // namespace sb::sdl
