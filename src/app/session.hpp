// session.hpp: the app as a host runs it, one frame at a time. Whatever the host (the
// window, a headless run, an export, a phone's or a browser's main loop), a frame is
// the same: the script's events for it are fed in as a hand would, then the app runs
// it. HeadlessSession adds the backends that record, and takes what each frame left
// in them.
#pragma once

#include <string>
#include <vector>

#include "app/app.hpp"
#include "app/script_driver.hpp"
#include "platform/headless/headless_services.hpp"

namespace sb {

class Session {
public:
    // script_name is what error messages call the script.
    Session(Services& services, Script script, std::string script_name, ScriptDriver::Answer answer);

    // Builds the start-up world; its creation handlers run before frame 0.
    void start() { app_.start(); }
    // Runs the next frame on `canvas`. False on a script error (see error()); the frame
    // has then not run.
    bool frame(Canvas& canvas);

    long long frames_run() const { return next_; }
    long long script_last_frame() const { return driver_.last_frame(); }
    const std::string& error() const { return driver_.error(); }
    App& app() { return app_; }

private:
    App app_;
    ScriptDriver driver_;
    long long next_ = 0;
};

// What one frame of a headless session did besides its state and drawing.
struct FrameOutput {
    std::vector<int> plays;          // asset ids started, in order
    std::vector<std::string> calls;  // advertising, link and prompt calls, in order
};

class HeadlessSession {
public:
    // sound: where plays go besides the frame's output (the offline mixer), or none;
    // exports: where the saves screen's export goes (its calls are in the output), or none.
    HeadlessSession(Audio* sound, Storage& storage, Script script, std::string script_name,
                    Exports* exports = nullptr);

    void start() { session_.start(); }
    // Runs the next frame; `out` receives what it played and the calls it made.
    bool frame(Canvas& canvas, FrameOutput& out);
    Session& session() { return session_; }
    App& app() { return session_.app(); }

private:
    TappedAudio tap_;
    HeadlessServices hs_;
    Session session_;
};

}  // namespace sb
