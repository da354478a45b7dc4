#include "platform/engine.hpp"

#include <algorithm>

namespace sb {

void Engine::start(const std::string& first_world) {
    world_.set_frame(-1);
    world_.enter(first_world);
    world_.apply_pending();
    over_.clear();
}

void Engine::step(Canvas& canvas) {
    world_.set_frame(world_.frame() + 1);

    deliver_prompts();
    sweep();

    run_timers();
    sweep();

    run_input();
    sweep();

    const auto& els = world_.elements();
    for (size_t i = 0; i < els.size(); ++i)
        if (!els[i]->dead()) els[i]->on_update();
    sweep();

    for (const auto& e : els)
        if (!e->dead()) e->x += e->speed;

    if (canvas.draws()) {
        // Layout order within a layer, lower layers first.
        drawing_.clear();
        for (const auto& e : els) {
            if (e->dead()) continue;
            drawing_.push_back({e.get(), e->draw_layer(), false});
            if (const int over = e->over_layer(); over >= 0) drawing_.push_back({e.get(), over, true});
        }
        std::stable_sort(drawing_.begin(), drawing_.end(),
                         [](const Drawing& a, const Drawing& b) { return a.layer < b.layer; });
        canvas.begin(world_.camera_x, world_.camera_y);
        for (const Drawing& d : drawing_) {
            if (d.e->dead()) continue;
            if (d.over) d.e->on_draw_over(canvas);
            else d.e->on_draw(canvas);
        }
        canvas.end();
        sweep();
    }

    if (world_.apply_pending()) over_.clear();
}

void Engine::deliver_prompts() {
    PromptResult r;
    while (prompt_.poll(r)) {
        const auto& els = world_.elements();
        for (size_t i = 0; i < els.size(); ++i)
            if (!els[i]->dead()) els[i]->on_prompt(r.id, r.ok, r.text);
    }
}

void Engine::run_timers() {
    const long long now = world_.frame();
    const auto& els = world_.elements();
    for (size_t i = 0; i < els.size(); ++i) {
        Element* e = els[i].get();
        for (int t = 0; t < Element::kTimers && !e->dead(); ++t) {
            auto& due = e->due_[static_cast<size_t>(t)];
            if (due != now) continue;
            due = -1;
            e->on_timer(t);
        }
    }
}

std::vector<Element*> Engine::under_pointer() const {
    std::vector<Element*> out;
    // Only the screen the camera shows can be touched.
    if (px_ < 0 || py_ < 0 || px_ >= kScreenW || py_ >= kScreenH) return out;
    const double wx = world_.camera_x + px_, wy = world_.camera_y + py_;
    for (const auto& e : world_.elements())
        if (!e->dead() && world_.box(*e).contains(wx, wy)) out.push_back(e.get());
    return out;
}

// Input, each frame:
//   moves before the first button change are applied; that change (if any) is taken;
//   everything after it waits for the next frame.
//   leave    - elements under the pointer last frame and not now (button up or down)
//   press    - the button went down this frame: every element under it
//   hold     - the button is down (the press frame included): every element under it
//   release  - the button went up this frame: every element under it
void Engine::run_input() {
    bool pressed = false, released = false;
    while (!pending_.empty()) {
        const PointerEvent ev = pending_.front();
        if (ev.type == PointerEvent::Type::move) {
            px_ = ev.x;
            py_ = ev.y;
            pending_.pop_front();
            continue;
        }
        if (pressed || released) break;
        pending_.pop_front();
        if (ev.type == PointerEvent::Type::press) {
            px_ = ev.x;
            py_ = ev.y;
            if (!down_) pressed = true;
            down_ = true;
        } else {
            if (down_) released = true;
            down_ = false;
        }
    }

    const std::vector<Element*> under = under_pointer();
    const auto is_under = [&](Element* e) { return std::find(under.begin(), under.end(), e) != under.end(); };
    for (Element* e : over_)
        if (!e->dead() && !is_under(e)) e->on_leave();
    over_ = under;

    const auto each = [&](void (Element::*handler)()) {
        for (Element* e : under)
            if (!e->dead()) (e->*handler)();
    };
    if (pressed) each(&Element::on_press);
    if (down_ || pressed) each(&Element::on_hold);
    if (released) each(&Element::on_release);
}

void Engine::sweep() {
    over_.erase(std::remove_if(over_.begin(), over_.end(), [](Element* e) { return e->dead(); }), over_.end());
    world_.sweep();
}

}  // namespace sb
