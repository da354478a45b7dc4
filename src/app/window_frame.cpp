/*
 * Runs one turn of the window's loop: pending events, the session's frame, the prompt over it,
 * then the present. A false result ends the loop, and status_ tells a script failure (1) from a
 * closed window (0).
 */
#include "app/window_frame.hpp"

#include <algorithm>

#include "app/script_driver.hpp"
#include "platform/pacer.hpp"

namespace sb {

double view_scale(SDL_Renderer* r) {
    int w = 0, h = 0;
    // An unknown or empty output size gives 1, so the scale is never zero.
    if (SDL_GetRendererOutputSize(r, &w, &h) != 0 || w <= 0 || h <= 0) return 1;
    return std::min(w / kScreenW, h / kScreenH);
}

bool WindowFrame::operator()(double start) {
    SDL_Event ev;
    while (SDL_PollEvent(&ev)) {
        switch (input_.handle(ev)) {
            case sdl::SdlInput::Outcome::quit: return false;
            case sdl::SdlInput::Outcome::resized: canvas_.set_scale(view_scale(renderer_)); break;
            case sdl::SdlInput::Outcome::play_pause: {
                // A tap on the control where it stands, so it counts as one; only where
                // the pointer could reach it, the sequencer screen.
                double sx = 0, sy = 0;
                Engine& engine = session_.app().engine();
                // With no such element on screen the key does nothing; otherwise press and release
                // are queued for the same frame.
                if (screen_centre(session_.app().world(), "stop_play_o", sx, sy)) {
                    engine.queue({PointerEvent::Type::press, sx, sy});
                    engine.queue({PointerEvent::Type::release, 0, 0});
                }
                break;
            }
            case sdl::SdlInput::Outcome::none: break;
        }
    }
    // Must come before the session's frame, whose sounds are placed at this sample.
    audio_.set_frame_onset(onset_sample(start, audio_.latency()));
    if (!session_.frame(app_canvas_)) {
        err_ << "stepbeat: " << session_.error() << "\n";
        status_ = 1;
        return false;
    }
    prompt_.draw(canvas_, static_cast<double>(SDL_GetTicks64()) / 1000);
    canvas_.present();
    // A zero time point means nothing was presented yet, so the time is recorded once.
    if (first_present_.time_since_epoch().count() == 0) first_present_ = std::chrono::steady_clock::now();
    return true;
}

}  // namespace sb
