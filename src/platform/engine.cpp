#include "platform/engine.hpp"

#include <algorithm>

namespace sb {

void Engine::start(const std::string& first_world) {
    world_.set_frame(-1);
    world_.enter(first_world);
    world_.apply_pending();
    over_.clear();
    tested_ = false;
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
        order_drawing();
        canvas.begin(world_.camera_x, world_.camera_y);
        const bool culls = canvas.culls();
        for (const Drawing& d : drawing_) {
            if (d.e->dead() || (culls && beside_screen(*d.e))) continue;
            if (d.over) d.e->on_draw_over(canvas);
            else d.e->on_draw(canvas);
        }
        canvas.end();
        sweep();
    }

    if (world_.apply_pending()) {
        over_.clear();
        tested_ = false;
    }
}

bool Engine::beside_screen(const Element& e) const {
    const double reach = e.draw_reach();
    if (reach < 0) return false;
    const Box b = world_.box(e);
    return b.right + reach <= world_.camera_x || b.left - reach >= world_.camera_x + kScreenW;
}

// drawing_ in layer order, layout order within a layer: a stable sort. The layers are a
// few small numbers, so they are counted out into place, in the memory of the last frame.
void Engine::order_drawing() {
    if (drawing_.empty()) return;
    const auto [lo, hi] = std::minmax_element(drawing_.begin(), drawing_.end(),
                                              [](const Drawing& a, const Drawing& b) { return a.layer < b.layer; });
    const int low = lo->layer, span = hi->layer - low + 1;
    if (span == 1) return;
    if (span > 64) {
        std::stable_sort(drawing_.begin(), drawing_.end(),
                         [](const Drawing& a, const Drawing& b) { return a.layer < b.layer; });
        return;
    }
    layer_starts_.assign(static_cast<size_t>(span) + 1, 0);
    for (const Drawing& d : drawing_) ++layer_starts_[static_cast<size_t>(d.layer - low) + 1];
    for (size_t i = 1; i < layer_starts_.size(); ++i) layer_starts_[i] += layer_starts_[i - 1];
    sorted_.resize(drawing_.size());
    for (const Drawing& d : drawing_) sorted_[layer_starts_[static_cast<size_t>(d.layer - low)]++] = d;
    drawing_.swap(sorted_);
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
    LayoutChanges& changes = world_.changes();
    // Most frames no timer is due: the world knows the earliest.
    if (changes.next_due < 0 || changes.next_due > now) return;
    // Found again below: every timer still to fire after its element's turn, and every one
    // a handler sets (Element::set_timer), which is always later than now.
    changes.next_due = -1;
    const auto& els = world_.elements();
    for (size_t i = 0; i < els.size(); ++i) {
        Element* e = els[i].get();
        for (int t = 0; t < Element::kTimers && !e->dead(); ++t) {
            auto& due = e->due_[static_cast<size_t>(t)];
            if (due != now) continue;
            due = -1;
            e->on_timer(t);
        }
        for (const long long due : e->due_)
            if (due > now) changes.timer_set(due);  // one already past never fires
    }
}

bool Engine::hit(const Element& e) const {
    // Only the screen the camera shows can be touched.
    if (e.dead() || !on_screen()) return false;
    return world_.box(e).contains(world_.camera_x + px_, world_.camera_y + py_);
}

// Every element under the pointer, in layout order, into under_.
void Engine::test_all() {
    under_.clear();
    if (on_screen())
        for (const auto& e : world_.elements())
            if (hit(*e)) under_.push_back(e.get());
    world_.changes().moved.clear();
    for (Element* e : over_) e->over_ = false;
    for (const auto& e : world_.elements()) e->listed_ = false;
    tested_ = true;
    tested_px_ = px_;
    tested_py_ = py_;
    tested_cx_ = world_.camera_x;
    tested_cy_ = world_.camera_y;
    tested_build_ = world_.builds();
}

// The same, found from over_ and the elements that moved since it was found: what did not
// move is where it was. False when that cannot tell (the pointer, the camera or the
// world changed): then only test_all() can.
bool Engine::test_moved() {
    if (!tested_ || px_ != tested_px_ || py_ != tested_py_ || world_.camera_x != tested_cx_ ||
        world_.camera_y != tested_cy_ || world_.builds() != tested_build_)
        return false;
    auto& moved = world_.changes().moved;
    if (moved.empty()) {
        under_ = over_;
        return true;
    }
    under_.clear();
    for (Element* e : over_)
        if (!e->listed_ || hit(*e)) under_.push_back(e);
    const size_t kept = under_.size();
    for (Element* e : moved) {
        e->listed_ = false;
        if (!e->over_ && hit(*e)) under_.push_back(e);
    }
    moved.clear();
    const auto by_layout = [](const Element* a, const Element* b) { return a->order_ < b->order_; };
    if (under_.size() != kept) {
        std::sort(under_.begin() + static_cast<std::ptrdiff_t>(kept), under_.end(), by_layout);
        std::inplace_merge(under_.begin(), under_.begin() + static_cast<std::ptrdiff_t>(kept), under_.end(), by_layout);
    }
    return true;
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
    // Once the change is taken, a move waits too: a finger that slides on within one frame
    // pressed where it went down, and a release is where the pointer was.
    while (!pending_.empty() && !pressed && !released) {
        const PointerEvent ev = pending_.front();
        pending_.pop_front();
        if (ev.type == PointerEvent::Type::move) {
            px_ = ev.x;
            py_ = ev.y;
            continue;
        }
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

    // A pointer nobody holds, resting where it was, is tested only against what moved.
    if (pressed || released || down_ || !test_moved()) test_all();
    for (Element* e : over_) e->over_ = false;
    for (Element* e : under_) e->over_ = true;
    // Who leaves is known before any handler runs, as the pointer stood.
    leaving_.clear();
    for (Element* e : over_)
        if (!e->over_) leaving_.push_back(e);
    over_.swap(under_);
    const std::vector<Element*>& under = over_;
    for (Element* e : leaving_)
        if (!e->dead()) e->on_leave();

    if (!pressed && !down_ && !released) return;
    // Handlers may add elements or enter a world: the list they run over stays as it was.
    under_ = under;
    const auto each = [&](void (Element::*handler)()) {
        for (Element* e : under_)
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
