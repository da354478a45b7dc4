// script_driver.hpp: feeds a script's events to the app, frame by frame, as a hand
// would: before frame F runs, the events of frame F are queued for its input phase
// and its prompt answers delivered. Used by headless runs and by the window alike.
#pragma once

#include <functional>
#include <string>

#include "app/app.hpp"
#include "platform/headless/script.hpp"

namespace sb {

class ScriptDriver {
public:
    // answer(ok, text) answers the open name prompt; false when none is open.
    using Answer = std::function<bool(bool ok, const std::string& text)>;

    ScriptDriver(Script script, std::string name, App& app, Answer answer);

    // Call right before frame f runs. False on a script error (message in error()).
    bool before_frame(long long f);
    const std::string& error() const { return error_; }
    long long last_frame() const { return script_.last_frame(); }

private:
    bool fail(const ScriptEvent& ev, const std::string& what);
    Script script_;
    std::string name_;
    App& app_;
    Answer answer_;
    size_t next_ = 0;
    std::vector<std::pair<long long, PointerEvent>> later_;  // releases of taps and holds
    std::string error_;
};

// The centre of an element's touch area in screen coordinates, if an element of that
// kind stands on the screen the camera shows.
bool screen_centre(const World& world, const std::string& kind, double& sx, double& sy);

}  // namespace sb
