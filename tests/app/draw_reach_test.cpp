// A canvas that shows only the camera's screen is spared the drawing of elements wholly
// beside it (Element::draw_reach). Two sessions of the same script, one drawn on a
// canvas that keeps every call and one on a canvas that says it shows only the screen,
// must make the same calls on the screen, frame after frame, and run the same frames:
// what the second was spared lay wholly beside the screen, and skipping it changed
// nothing the app keeps.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/session.hpp"
#include "app/trace.hpp"
#include "platform/file_storage.hpp"
#include "platform/headless/script.hpp"
#include "platform/images.hpp"
#include "platform/text_metrics.hpp"
#include "platform/world.hpp"
#include "support/harness.hpp"

namespace sb::test {
namespace {

struct Call {
    bool text = false;
    std::string what;
    double x = 0, y = 0, opacity = 0;
    TextStyle style{};
    bool operator==(const Call& o) const {
        return text == o.text && what == o.what && x == o.x && y == o.y && opacity == o.opacity &&
               style.font == o.style.font && style.colour == o.style.colour && style.align == o.style.align;
    }
};

class Capture final : public Canvas {
public:
    explicit Capture(bool culls) : culls_(culls) {}
    bool culls() const override { return culls_; }
    void begin(double cx, double) override {
        calls.clear();
        camera_x = cx;
    }
    void image(const std::string& n, double x, double y, double o) override { calls.push_back({false, n, x, y, o}); }
    void text(const TextStyle& s, double x, double y, const std::string& t) override {
        calls.push_back({true, t, x, y, 1, s});
    }
    void end() override {}
    std::vector<Call> calls;
    double camera_x = 0;

private:
    bool culls_;
};

// The world x span a call can touch: an image's rectangle; a text's widest line placed
// as it is aligned, a unit wider on each side for the renderer's rounding.
bool beside_screen(const Call& c, const ImageTable& images, double camera_x) {
    double left = c.x, right = c.x;
    if (c.text) {
        double w = 0;
        std::istringstream lines(c.what);
        for (std::string line; std::getline(lines, line);) w = std::max(w, text_width(c.style.font, line));
        if (c.style.align == Align::centre) left -= w / 2, right += w / 2;
        else right += w;
        left -= 1, right += 1;
    } else {
        const ImageInfo* info = images.find(c.what);
        if (!info) return false;
        left = c.x - info->ox;
        right = left + info->w;
    }
    return right <= camera_x || left >= camera_x + kScreenW;
}

// The state and plays of a frame, as the trace writes them, without the texts.
std::string frame_line(App& app, const FrameOutput& out) {
    std::ostringstream s;
    write_trace_line(s, app, FrameRecord{out.plays, out.calls, nullptr});
    return s.str();
}

void same_on_screen(const std::string& script_path, long long frames, std::set<double>& cameras, long long& spared) {
    Script script;
    std::ostringstream err;
    ASSERT_TRUE(load_run_script(script_path, script, err)) << err.str();
    TempDir dir_all, dir_screen;
    FileStorage storage_all(dir_all.path() + "/data"), storage_screen(dir_screen.path() + "/data");
    HeadlessSession all(nullptr, storage_all, script, script_path), screen(nullptr, storage_screen, script, script_path);
    Capture every(false), shown(true);
    all.start();
    screen.start();
    for (long long f = 0; f < frames; ++f) {
        FrameOutput out_all, out_screen;
        ASSERT_TRUE(all.frame(every, out_all)) << all.session().error();
        ASSERT_TRUE(screen.frame(shown, out_screen)) << screen.session().error();
        ASSERT_EQ(frame_line(all.app(), out_all), frame_line(screen.app(), out_screen)) << "frame " << f;
        cameras.insert(every.camera_x);
        // The spared calls are the ones missing from the second, in order.
        const ImageTable& images = all.app().world().images();
        size_t j = 0;
        for (const Call& c : every.calls) {
            if (j < shown.calls.size() && shown.calls[j] == c) {
                ++j;
                continue;
            }
            ASSERT_TRUE(beside_screen(c, images, every.camera_x))
                << "frame " << f << ": " << (c.text ? "text \"" : "image ") << c.what << (c.text ? "\"" : "")
                << " at x " << c.x << " was not drawn, and it would show (camera at " << every.camera_x << ")";
            ++spared;
        }
        ASSERT_EQ(j, shown.calls.size()) << "frame " << f << ": a call that the full drawing never made";
    }
}

TEST(DrawReach, TheScreenShowsTheSameWhenTheOtherScreensAreNotDrawn) {
    std::set<double> cameras;
    long long spared = 0;
    same_on_screen(STEPBEAT_SOURCE_DIR "/tests/e2e/pattern.script", 330, cameras, spared);
    if (HasFatalFailure()) return;
    same_on_screen(STEPBEAT_SOURCE_DIR "/tests/e2e/traces/random_seed7.script", 5000, cameras, spared);
    // The sessions show every screen, and most of the other screens' calls were spared.
    if (HasFatalFailure()) return;
    EXPECT_GE(cameras.size(), 3u);
    EXPECT_GT(spared, 5330 * 40) << "the other screens' elements were drawn after all";
}

}  // namespace
}  // namespace sb::test
