/*
 * Runs a frame as a fixed sequence: script input, the app, then, for a headless session,
 * collecting what its recorders gathered.
 */
#include "app/session.hpp"

#include <utility>

namespace sb {

Session::Session(Services& services, Script script, std::string script_name, ScriptDriver::Answer answer)
    : app_(services), driver_(std::move(script), std::move(script_name), app_, std::move(answer)) {}

bool Session::frame(Canvas& canvas) {
    // next_ stays put on failure, so frames_run() counts completed frames only.
    if (!driver_.before_frame(next_)) return false;
    app_.frame(canvas);
    ++next_;
    return true;
}

// The prompt callback captures this, so the object must stay at its address once built.
HeadlessSession::HeadlessSession(Audio* sound, Storage& storage, Script script, std::string script_name,
                                 Exports* exports)
    : tap_(sound),
      hs_(tap_, storage, exports),
      session_(hs_.services, std::move(script), std::move(script_name),
               [this](bool ok, const std::string& text) { return hs_.prompt.answer(ok, text); }) {}

bool HeadlessSession::frame(Canvas& canvas, FrameOutput& out) {
    if (!session_.frame(canvas)) return false;
    out.plays = tap_.take();
    out.calls = hs_.log.take();
    return true;
}

}  // namespace sb
