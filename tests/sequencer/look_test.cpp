// How the step grid is drawn: the pad seen on top is the one meant, cells that can
// never sound look it, a cell that sounds lights up, one nudged off the screen is not lost.
#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <string>
#include <vector>

#include "model/defaults.hpp"
#include "platform/text_metrics.hpp"
#include "presets/preset_table.hpp"
#include "sequencer/readouts.hpp"
#include "support/harness.hpp"

namespace sb::test {
namespace {

struct Drawn {
    std::string name;
    double x, y, opacity;
};

// Keeps every image drawn, in order.
class ImageLog final : public Canvas {
public:
    void begin(double, double) override { images.clear(); }
    void image(const std::string& n, double x, double y, double o) override { images.push_back({n, x, y, o}); }
    void text(const TextStyle&, double x, double y, const std::string& t) override { images.push_back({"text " + t, x, y, 1}); }
    void end() override {}
    std::vector<Drawn> images;  // and texts, as "text " and the text
    // Index of the first image of that name at (x, y), or -1.
    long at(const std::string& n, double x, double y) const {
        for (size_t i = 0; i < images.size(); ++i)
            if (images[i].name == n && images[i].x == x && images[i].y == y) return static_cast<long>(i);
        return -1;
    }
};

struct Look : ::testing::Test {
    Harness h;
    ImageLog log;
    void SetUp() override { h.to_main(); }
    void light(int id) {
        h.state().r[static_cast<size_t>(id)] = 1;
        h.el("obj" + std::to_string(id)).image = "sprt1";
    }
    void draw() { h.app->frame(log); }
};

TEST_F(Look, LitAndMovedCellsAreDrawnOverTheirNeighbours) {
    struct Case {
        const char* what;
        bool lit3, lit4;
        double x3;  // obj3's x; obj4 stays home at 448
        const char* on_top;
    };
    for (const Case& c : {Case{"a lit cell over an unlit one", true, false, 320, "obj3"},
                          Case{"lit wins whichever comes first", false, true, 320, "obj4"},
                          Case{"nudged under its lit neighbour, both lit: the moved one on top", true, true, 432, "obj3"},
                          Case{"a moved unlit cell over one at home", false, false, 432, "obj3"}}) {
        SCOPED_TRACE(c.what);
        for (int id : {3, 4}) {
            h.state().r[static_cast<size_t>(id)] = 0;
            h.el("obj" + std::to_string(id)).image = "sprt0";
        }
        if (c.lit3) light(3);
        if (c.lit4) light(4);
        h.el("obj3").x = c.x3;
        draw();
        const auto pos = [&](const char* kind) {
            const Element& e = h.el(kind);
            return log.at(e.image + "_t1", e.x, e.y);
        };
        ASSERT_GE(pos("obj3"), 0);
        ASSERT_GE(pos("obj4"), 0);
        const char* other = std::string(c.on_top) == "obj3" ? "obj4" : "obj3";
        EXPECT_GT(pos(c.on_top), pos(other));
    }
    // The playhead crosses over every cell.
    light(1);
    draw();
    EXPECT_GT(log.at("playhead", h.el("player_o").x, h.el("player_o").y), log.at("sprt1_t1", 64, h.el("obj1").y));
}

// Wherever the playhead or the loop-end marker stands, each track's label and its tag are
// drawn after them, so their lines pass under the letters; a label follows its cell.
TEST_F(Look, TheTrackLabelsAreDrawnOverThePlayheadAndTheLoopEnd) {
    light(1);
    h.el("obj21").x = 48;  // nudged: its label goes with it
    h.state().ending = 64;  // the marker stands on the first cells
    const auto index = [this](const std::string& name) {
        for (size_t i = 0; i < log.images.size(); ++i)
            if (log.images[i].name == name) return static_cast<long>(i);
        return -1L;
    };
    for (int frame = 0; frame < 10; ++frame) {
        h.state().ending = frame < 5 ? 64 : 1280;
        draw();
        const long head = index("playhead"), marker = index("loop_end");
        ASSERT_GE(head, 0);
        ASSERT_GE(marker, 0);
        for (int id : {1, 21, 41}) {
            const Element& cell = h.el("obj" + std::to_string(id));
            const long tag = log.at("label_tag", cell.x, cell.y + 1);
            const long text = log.at("text " + h.state().snddb(track_of(id)).text(), cell.x, cell.y - 10);
            SCOPED_TRACE("obj" + std::to_string(id) + ", frame " + std::to_string(frame));
            EXPECT_GT(tag, head);
            EXPECT_GT(tag, marker);
            EXPECT_GT(text, tag) << "the label on its tag";
            EXPECT_LT(log.at(cell.image + "_t" + std::to_string(track_of(id)), cell.x, cell.y), tag) << "on its cell";
        }
    }
}

TEST_F(Look, CellsThatCanNeverSoundAreDimmed) {
    struct Case {
        const char* what;
        double x, ending;
        bool dimmed;
    };
    for (const Case& c : {Case{"at home", 1088, 1280, false}, Case{"before 0", -16, 1280, true},
                          Case{"at the loop end", 1088, 1088, true}, Case{"past a loop end off the grid", 1104, 1102, true},
                          Case{"just inside that loop end", 1088, 1102, false}, Case{"at 0", 0, 1280, false},
                          Case{"off the playhead's steps (a hand-edited file)", 1090, 1280, true}}) {
        SCOPED_TRACE(c.what);
        light(9);
        h.el("obj9").x = c.x;
        h.state().ending = c.ending;
        draw();
        const long i = log.at("sprt1_t1", c.x, h.el("obj9").y);
        ASSERT_GE(i, 0);
        const double o = log.images[static_cast<size_t>(i)].opacity;
        if (c.dimmed) EXPECT_LT(o, 0.5);
        else EXPECT_EQ(o, 1);
    }
}

TEST_F(Look, ALitCellBloomsWhenItSoundsAndALostOneShowsAtTheEdge) {
    light(21);  // x 64: the playhead compares it 4 frames into the loop
    std::vector<long long> bloom;
    for (int i = 0; i < 90; ++i) {
        draw();
        if (log.at("cell_hit_t2", 64, h.el("obj21").y) >= 0) bloom.push_back(h.frame());
    }
    // Each time it sounds, the next frames bloom too; silent frames show nothing.
    ASSERT_FALSE(bloom.empty());
    EXPECT_EQ(bloom.size() % 5, 0u) << "five frames each time";
    light(41);
    h.el("obj41").x = -80;  // nudged wholly off the left edge
    h.el("obj10").x = 1344;  // and one off the right, unlit: no marker
    draw();
    EXPECT_GE(log.at("edge_marker_t3_left", 17, h.el("obj41").y), 0);
    EXPECT_EQ(std::count_if(log.images.begin(), log.images.end(),
                            [](const Drawn& d) { return d.name.rfind("edge_marker", 0) == 0; }),
              1);
}

TEST(Readouts, UnitsUnderTheReadouts) {
    struct Case {
        std::string got, want;
    };
    for (const Case& c : {Case{steps_text(1280), "10 steps"}, Case{bpm_text(30), "112.5 BPM"},
                          Case{bpm_text(10), "37.5 BPM"}, Case{bpm_text(55), "206.25 BPM"},
                          Case{position_text(64), "step 1"}, Case{position_text(336), "step 3 +1/8"},
                          Case{position_text(48), "step 1 \xE2\x88\x92" "1/8"}, Case{position_text(-16), "step 1 \xE2\x88\x92" "5/8"},
                          Case{position_text(1024), "step 8 +1/2"}, Case{position_text(1248), "step 10 +1/4"},
                          Case{position_text(1344), "step 10 +1"},
                          Case{position_text(0), "step 1 \xE2\x88\x92" "1/2"}, Case{position_text(1090), ""},
                          // Found by fuzzing: a hand-edited loop end or place far beyond any integer.
                          Case{steps_text(1.2e101), "9.375e+98 steps"}, Case{position_text(-1.6e200), ""}})
        EXPECT_EQ(c.got, c.want);
}

// One form for the loop's length whatever its end: LENGTH's quarter steps, the presets'
// ends off the quarters and hand-edited ones alike.
TEST(Readouts, TheLoopLengthHasOneFormForEveryEnd) {
    struct Case {
        double ending;
        const char* want;
    };
    for (const Case& c : {Case{1280, "10 steps"}, Case{1248, "9.75 steps"}, Case{1088, "8.5 steps"},
                          Case{288, "2.25 steps"}, Case{256, "2 steps"}, Case{128, "1 step"}, Case{1102, "8.61 steps"},
                          Case{1210, "9.45 steps"}, Case{1120, "8.75 steps"}, Case{-256, "-2 steps"},
                          Case{-288, "-2.25 steps"}, Case{0, "0 steps"}})
        EXPECT_EQ(steps_text(c.ending), c.want) << c.ending;
    // Every end the app itself sets: LENGTH's from the shortest loop to the longest, and
    // the presets'.
    std::vector<double> ends;
    for (double e = defaults::kMinEnding; e <= defaults::kEnding; e += defaults::kEndingStep) ends.push_back(e);
    for (const Preset& p : kPresets) ends.push_back(p.ending);
    const std::regex form(R"(\d+(\.\d\d?)? steps)");
    for (double e : ends) {
        const std::string text = steps_text(e);
        SCOPED_TRACE(text);
        EXPECT_TRUE(std::regex_match(text, form));
        EXPECT_NEAR(std::stod(text), e / 128, 0.005);
        EXPECT_LE(text_width(Font::small, text), text_width(Font::small, bpm_text(55))) << "as wide as TEMPO's widest";
    }
}

}  // namespace
}  // namespace sb::test
