// harness.hpp: the real app on headless backends, driven frame by frame from a test:
// h.tap("obj3"); h.step(); h.state().r[3] ...
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/app.hpp"
#include "platform/file_storage.hpp"
#include "platform/headless/headless_services.hpp"
#include "platform/headless/recording_canvas.hpp"

namespace sb::test {

// A fresh directory of its own under the test temp dir, removed at the end.
class TempDir {
public:
    TempDir();
    ~TempDir();
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

struct Play {
    long long frame;
    int asset;
};

class Harness {
public:
    Harness();

    // Runs frames; after each, the frame's plays, calls and texts are kept.
    void step(int n = 1);
    // Runs the start-up screen until main_r's first frame is next (frame 50).
    void to_main();

    // Input, acting in the next step()'s input phase.
    void press_at(double sx, double sy);
    void move_to(double sx, double sy);
    void release();
    void press(const std::string& kind);  // at the centre of its touch area
    // press now, one frame, release: the press acts in this step, the release in the next
    void tap(const std::string& kind);

    GlobalState& state() { return app->state(); }
    // Puts the tap count far below the full-screen advertisement's threshold, so that no
    // interstitial check clears it while a test counts taps; returns the new count.
    double park_adverts() { return state().adverts = -1000; }
    World& world() { return app->world(); }
    Element& el(const std::string& kind);
    long long frame() const { return app->world().frame(); }
    long long next_frame() const { return frame() + 1; }

    // What the last frame did.
    std::vector<int> last_plays;
    std::vector<std::string> last_calls;
    std::vector<DrawnText> last_texts;
    // Every play since the start.
    std::vector<Play> plays;
    // The texts of the last frame at (x, y), or "" when none.
    std::string text_at(double x, double y) const;

    TempDir dir;
    RecordingAudio audio;
    std::unique_ptr<FileStorage> storage;
    std::unique_ptr<HeadlessServices> hs;  // prompt, links, ads, display and their call log
    std::unique_ptr<App> app;

private:
    NullCanvas null_;
    RecordingCanvas canvas_{null_};
};

}  // namespace sb::test
