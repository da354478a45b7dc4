// script_driver.hpp: feeds a script's events to the app, frame by frame, as a hand
// would: before frame F runs, the events of frame F are queued for its input phase
// and its prompt answers delivered. Used by headless runs and by the window alike.
#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "app/app.hpp"
#include "platform/headless/script.hpp"

namespace sb {

// The releases that taps and holds schedule, by frame. A script may put a hundred
// thousand taps in one frame: each release is filed once and taken once, in the order
// it was filed among those of its frame, never searched for.
class ReleaseSchedule {
public:
    void add(long long frame, const PointerEvent& ev) { by_frame_.emplace(frame, ev); }
    // Appends to `out` the releases due by `frame`, in frame order, and forgets them.
    void take(long long frame, std::vector<PointerEvent>& out);
    size_t size() const { return by_frame_.size(); }
    // How many scheduled releases take() has looked at, all calls together: at most
    // one more per call than it took.
    size_t examined() const { return examined_; }

private:
    std::multimap<long long, PointerEvent> by_frame_;  // equal frames keep their filing order
    size_t examined_ = 0;
};

class ScriptDriver {
public:
    // answer(ok, text) answers the open name prompt; false when none is open.
    using Answer = std::function<bool(bool ok, const std::string& text)>;

    ScriptDriver(Script script, std::string name, App& app, Answer answer);

    // Call right before frame f runs. False on a script error (message in error()).
    bool before_frame(long long f);
    const std::string& error() const { return error_; }
    long long last_frame() const { return last_frame_; }  // asked every frame by an export

private:
    bool fail(const ScriptEvent& ev, const std::string& what);
    Script script_;
    std::string name_;
    App& app_;
    Answer answer_;
    long long last_frame_;
    size_t next_ = 0;
    ReleaseSchedule later_;  // releases of taps and holds
    std::vector<PointerEvent> due_;
    std::string error_;
};

// The centre of an element's touch area in screen coordinates, if an element of that
// kind stands on the screen the camera shows.
bool screen_centre(const World& world, const std::string& kind, double& sx, double& sy);

}  // namespace sb
