// app.hpp: the whole app assembled on a set of platform services. A host (the SDL
// loop, the headless runner, a test) calls start() once and frame() once per frame,
// at frame_rate() frames per second.
#pragma once

#include "model/context.hpp"
#include "platform/engine.hpp"

namespace sb {

const ImageTable& app_images();
Settings default_settings();

class App {
public:
    App(Services& services, const Settings& settings = default_settings(),
        const ImageTable& images = app_images());

    // Builds the start-up world; its creation handlers run before frame 0.
    void start();
    void frame(Canvas& canvas) { engine_.step(canvas); }

    // The rate the host paces frames at: `frame_rate`, kept to a range that cannot stop
    // or flood the loop whatever a hand-edited save file put there.
    double frame_rate() const;

    Engine& engine() { return engine_; }
    World& world() { return world_; }
    GlobalState& state() { return g_; }
    const GlobalState& state() const { return g_; }
    Services& services() { return services_; }
    // What every element works with, for code that acts as an element would.
    Context& context() { return ctx_; }
    // The rhythm UNDO brings back, and one to open when main_r opens.
    RhythmHistory& history() { return history_; }

private:
    Services& services_;
    Settings settings_;
    GlobalState g_;
    World world_;
    Engine engine_;
    RhythmHistory history_;
    Context ctx_;
};

}  // namespace sb
