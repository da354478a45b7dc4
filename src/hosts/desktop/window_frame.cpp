#include "hosts/desktop/window_frame.hpp"

#include <algorithm>

#include "app/between_frames.hpp"
#include "app/script_driver.hpp"
#include "platform/pacer.hpp"
#include "saves/save_slot.hpp"

namespace sb {

double view_scale(SDL_Renderer* r) {
    int w = 0, h = 0;
    if (SDL_GetRendererOutputSize(r, &w, &h) != 0 || w <= 0 || h <= 0) return 1;
    return std::min(w / kScreenW, h / kScreenH);
}

bool WindowFrame::wait_for_resume() {
    // Nothing runs or sounds while away; the loop's clock stands still with the audio
    // (or, without a device, the pacer resynchronises to the new time): no burst after.
    audio_.pause();
    SDL_Event ev;
    while (SDL_WaitEvent(&ev)) {
        const auto o = input_.handle(ev);
        if (o == sdl::SdlInput::Outcome::quit) return false;
        if (o == sdl::SdlInput::Outcome::resized) canvas_.set_scale(view_scale(renderer_));
        if (o == sdl::SdlInput::Outcome::exposed) canvas_.expose();
        if (o == sdl::SdlInput::Outcome::resume) break;
    }
    audio_.start();
    return true;
}

bool WindowFrame::take_events() {
    SDL_Event ev;
    while (SDL_PollEvent(&ev)) {
        switch (input_.handle(ev)) {
            case sdl::SdlInput::Outcome::quit: return false;
            case sdl::SdlInput::Outcome::exposed: canvas_.expose(); break;
            case sdl::SdlInput::Outcome::suspend:
                if (!wait_for_resume()) return false;
                break;
            case sdl::SdlInput::Outcome::resume: break;
            // Another stepbeat on the same data may have saved meanwhile: the slots show it.
            case sdl::SdlInput::Outcome::focused: reread_save_slots(session_.app().world()); break;
            case sdl::SdlInput::Outcome::resized: canvas_.set_scale(view_scale(renderer_)); break;
            case sdl::SdlInput::Outcome::play_pause: {
                // A tap on the control where it stands, so it counts as one; only where
                // the pointer could reach it, the sequencer screen.
                double sx = 0, sy = 0;
                Engine& engine = session_.app().engine();
                if (screen_centre(session_.app().world(), "stop_play_o", sx, sy)) {
                    engine.queue({PointerEvent::Type::press, sx, sy});
                    engine.queue({PointerEvent::Type::release, 0, 0});
                }
                break;
            }
            case sdl::SdlInput::Outcome::dropped: {
                const std::string path = input_.take_dropped();
                if (own_sounds_) own_sounds_->dropped(path);
                break;
            }
            case sdl::SdlInput::Outcome::none: break;
        }
    }
    return true;
}

bool WindowFrame::mark_waiting_press() {
    App& app = session_.app();
    double x = 0, y = 0;
    if (!app.engine().press_waiting(x, y)) {
        pressed_.waiting = false;
        return false;
    }
    const bool same = pressed_.frames > 0 && x == pressed_.x && y == pressed_.y;
    pressed_.waiting = true;
    pressed_.frames = 2;
    if (same) return false;
    pressed_.x = x;
    pressed_.y = y;
    pressed_.boxes = pressed_boxes(app.world(), x, y);
    pressed_.world = app.world().name();
    pressed_.camera_x = app.world().camera_x;
    pressed_.camera_y = app.world().camera_y;
    return !pressed_.boxes.empty();
}

const std::vector<Box>& WindowFrame::marks() {
    const World& w = session_.app().world();
    if (pressed_.frames <= 0 || w.name() != pressed_.world || w.camera_x != pressed_.camera_x ||
        w.camera_y != pressed_.camera_y)
        pressed_.boxes.clear();
    return pressed_.boxes;
}

bool WindowFrame::between(double start, double period, double now, bool refresh) {
    if (!take_events()) return false;
    const bool lit = mark_waiting_press();
    if (!refresh && !lit) return true;
    if (refresh) {
        const BetweenFrames b = between_frames(session_.app(), period > 0 ? (now - start) / period : 0);
        moved_ = b.moved;
        shift_ = b.dx;
    }
    canvas_.present_between(moved_, shift_, marks(), kPressMark);
    return true;
}

bool WindowFrame::operator()(double start) {
    if (!take_events()) return false;
    mark_waiting_press();
    // A dropped file is checked, copied and handed to the mixer here, between frames;
    // the app hears of it in this frame.
    if (own_sounds_) own_sounds_->work();
    audio_.set_frame_onset(onset_sample(start, audio_.latency()));
    if (!session_.frame(app_canvas_)) {
        err_ << "stepbeat: " << session_.error() << "\n";
        status_ = 1;
        return false;
    }
    input_.after_frame();
    // The press taken in this frame stays lit through it and the refreshes after it.
    double x = 0, y = 0;
    pressed_.waiting = session_.app().engine().press_waiting(x, y);
    if (!pressed_.waiting && pressed_.frames > 0) --pressed_.frames;
    moved_.clear();
    shift_ = 0;
    // What lies under the playhead is kept from its first frame, not only once a refresh
    // has come between frames: at 55 frames a second a 60 Hz display has none.
    canvas_.set_moving(between_frames(session_.app(), 0).moved);
    prompt_.draw(canvas_, static_cast<double>(SDL_GetTicks64()) / 1000);
    ads_.draw(canvas_);
    canvas_.mark(marks(), kPressMark);
    canvas_.present();
    if (first_present_.time_since_epoch().count() == 0) first_present_ = std::chrono::steady_clock::now();
    return true;
}

}  // namespace sb
