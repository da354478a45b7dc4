/*
 * Turns a script into pointer events and prompt answers just before the frame they belong to.
 * before_frame first queues the releases that have come due, then walks the events from a cursor
 * that moves forward only, so frames must be run in ascending order and the events must be sorted
 * by frame. Taps and holds are aimed through screen_centre when they are played, and their
 * releases wait in a ReleaseSchedule for a later frame.
 */
#include "app/script_driver.hpp"

#include <algorithm>

#include "platform/quote.hpp"

namespace sb {

bool screen_centre(const World& world, const std::string& kind, double& sx, double& sy) {
    // As a hand would: the middle of the part of the touch area that the screen shows.
    for (Element* e : world.find_all(kind)) {
        const Box b = world.box(*e);
        const double l = std::max(b.left - world.camera_x, 0.0), r = std::min(b.right - world.camera_x, kScreenW);
        const double t = std::max(b.top - world.camera_y, 0.0), d = std::min(b.bottom - world.camera_y, kScreenH);
        // Passes over an element that is off screen or merely touches its edge. With the camera at
        // x 100, a box from 50 to 300 is clipped to 0..200, so sx becomes 100.
        if (r <= l || d <= t) continue;
        sx = (l + r) / 2;
        sy = (t + d) / 2;
        return true;
    }
    return false;
}

void ReleaseSchedule::take(long long frame, std::vector<PointerEvent>& out) {
    auto it = by_frame_.begin();
    for (; it != by_frame_.end(); ++it) {
        ++examined_;
        if (it->first > frame) break;
        out.push_back(it->second);
    }
    by_frame_.erase(by_frame_.begin(), it);
}

// last_frame_ reads the member script_, which is declared earlier and so already filled.
ScriptDriver::ScriptDriver(Script script, std::string name, App& app, Answer answer)
    : script_(std::move(script)),
      name_(std::move(name)),
      app_(app),
      answer_(std::move(answer)),
      last_frame_(script_.last_frame()) {}

bool ScriptDriver::fail(const ScriptEvent& ev, const std::string& what) {
    error_ = printable(name_) + ":" + std::to_string(ev.line) + ": " + what;
    return false;
}

bool ScriptDriver::before_frame(long long f) {
    Engine& engine = app_.engine();
    // Releases that earlier taps and holds scheduled go first: a tap on frame F ends
    // before a press scripted for F + 1 begins.
    due_.clear();
    later_.take(f, due_);
    for (const PointerEvent& ev : due_) engine.queue(ev);
    using V = ScriptEvent::Verb;
    using T = PointerEvent::Type;
    for (; next_ < script_.events.size() && script_.events[next_].frame <= f; ++next_) {
        const ScriptEvent& ev = script_.events[next_];
        switch (ev.verb) {
            case V::press: engine.queue({T::press, ev.x, ev.y}); break;
            case V::move: engine.queue({T::move, ev.x, ev.y}); break;
            case V::release: engine.queue({T::release, 0, 0}); break;
            case V::tap:
            case V::hold: {
                double sx = 0, sy = 0;
                if (!screen_centre(app_.world(), ev.kind, sx, sy))
                    return fail(ev, "no element " + quoted(ev.kind) + " on the shown screen (world " +
                                        app_.world().name() + ")");
                engine.queue({T::press, sx, sy});
                // A tap on frame 10 is released before frame 11, a hold with k = 30 before frame
                // 40.
                later_.add(f + (ev.verb == V::tap ? 1 : ev.k), PointerEvent{T::release, 0, 0});
                break;
            }
            case V::prompt:
            case V::prompt_cancel:
                // An empty answer_ is tested first, because calling an empty std::function throws.
                if (!answer_ || !answer_(ev.verb == V::prompt, ev.text))
                    return fail(ev, "there is no name prompt to answer");
                break;
        }
    }
    return true;
}

}  // namespace sb
