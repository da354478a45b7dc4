// The five built-in rhythms: what a load leaves, stage by stage, and how it sounds.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <stdexcept>

#include "model/step_ids.hpp"
#include "platform/canvas.hpp"
#include "presets/preset_table.hpp"
#include "support/harness.hpp"

namespace sb::test {
namespace {

// The rhythms as a load must leave them, written out here on their own (not read from
// the preset table) so that a wrong entry there shows.
struct Sound {
    double index;
    const char* label;
};
struct Expected {
    const char* kind;
    const char* name;
    std::vector<int> on;
    std::map<int, double> moved;  // step id -> x
    double ending;
    Sound sounds[3];
    double frame_rate, speedb;
    long long loop_frames;
    double adverts;  // what one press adds
};

const std::vector<Expected>& expected() {
    static const std::vector<Expected> e = {
        {"choby_o", "choby", {1, 2, 3, 5, 24, 27, 28},
         {{2, 208}, {3, 352}, {5, 624}, {24, 480}, {27, 816}, {28, 1024}}, 1102,
         {{2, "drum1"}, {3, "drum2"}, {34, "eff1"}}, 30, 5, 69, 1},
        {"rock_o", "Rock", {1, 2, 3, 4, 5, 6, 7, 8, 23, 27, 41, 44, 45}, {}, 1024,
         {{35, "hihat"}, {47, "snare"}, {37, "kick1"}}, 30, 5, 64, 0},
        {"house_o", "House", {3, 7, 22, 24, 26, 28, 41, 43, 45, 47}, {}, 1024,
         {{30, "clap4"}, {43, "kick7"}, {37, "kick1"}}, 30, 5, 64, 0},
        {"balady_o", "Balady", {1, 3, 22}, {}, 512, {{23, "tamb3"}, {22, "tamb2"}, {34, "eff1"}}, 35, 6, 32, 0},
        {"zafa", "Zafa", {1, 5, 22, 23, 24, 25, 27, 28, 42, 43, 44, 45, 47, 48},
         {{5, 672}, {22, 208}, {23, 288}, {24, 368}, {25, 512}, {27, 816}, {42, 208}, {43, 288}, {44, 368},
          {45, 512}, {47, 816}},
         1210, {{23, "tamb3"}, {21, "tamb1"}, {11, "shik1"}}, 30, 5, 76, 0},
    };
    return e;
}

const Expected& expected(const std::string& kind) {
    for (const Expected& e : expected())
        if (kind == e.kind) return e;
    throw std::runtime_error("no preset " + kind);
}

bool is_on(const Expected& e, int id) { return std::find(e.on.begin(), e.on.end(), id) != e.on.end(); }
double x_of(const Expected& e, int id) {
    const auto it = e.moved.find(id);
    return it == e.moved.end() ? 64.0 + 128.0 * (step_of(id) - 1) : it->second;
}

double flag(Harness& h, int id) { return h.state().r[static_cast<size_t>(id)]; }

// A rhythm unlike every preset, with nudged cells, other sounds, a shorter loop, a
// faster tempo, nudge mode on and a track selected, so that the load has to replace it.
void mess_up(Harness& h) {
    GlobalState& s = h.state();
    for (int id : {10, 41, 26}) {
        s.r[static_cast<size_t>(id)] = 1;
        h.el(cell_kind(id)).image = "sprt1";
    }
    h.el("obj41").x = 80;
    h.el("obj2").x = 176;
    s.ending = 800;
    s.sndd1 = 9;
    s.snddb1 = "nock1";
    s.sndd3 = 5;
    s.snddb3 = "drum4";
    s.frame_rate = 45;
    s.speedb = 8;
    s.speede = 33;
    s.movingb = -48;
    s.moving = 1;
    s.choice = 2;
}

// Taps the button and runs the press, pattern and restart stages; returns the frame of
// the restart stage.
long long load(Harness& h, const std::string& kind) {
    h.tap(kind);
    h.step(3);
    return h.frame();
}

// The frames (counted from `from`) in which each asset started, over [from, to).
std::map<int, std::vector<long long>> plays_by_asset(const Harness& h, long long from, long long to) {
    std::map<int, std::vector<long long>> out;
    for (const Play& p : h.plays)
        if (p.frame >= from && p.frame < to) out[p.asset].push_back(p.frame - from);
    return out;
}

// Stands in for a second finger: the pointer takes one button change a frame, so a
// press in the very frame after another comes from here. It covers the whole screen
// and, in the input phase of the chosen frame, runs the target's press handler as the
// engine runs it for an element under the pointer.
class SecondFinger final : public Element {
public:
    SecondFinger(World& w, std::string target, long long frame)
        : Element("second_finger", 0, 0, "seq_bg"), w_(w), target_(std::move(target)), frame_(frame) {}
    void on_hold() override {
        if (w_.frame() == frame_) w_.find(target_)->on_press();
    }

private:
    World& w_;
    std::string target_;
    long long frame_;
};

// Presses `first` in the next frame P and, with the pointer still down, `second` in
// frame P + gap.
void press_twice(Harness& h, const std::string& first, const std::string& second, long long gap) {
    h.world().create(std::make_unique<SecondFinger>(h.world(), second, h.next_frame() + gap));
    h.press(first);
    h.step(static_cast<int>(gap) + 1);
    h.release();
}

TEST(Presets, EachLoadLeavesItsRhythmAndSoundsItOverTwoLoops) {
    for (const Expected& e : expected()) {
        SCOPED_TRACE(e.kind);
        Harness h;
        h.to_main();
        h.step(9);
        mess_up(h);
        const double adverts = h.state().adverts;
        const long long restart = load(h, e.kind);

        const GlobalState& s = h.state();
        for (int id : kStepIds) {
            SCOPED_TRACE(id);
            EXPECT_EQ(flag(h, id), is_on(e, id) ? 1 : 0);
            EXPECT_EQ(h.el(cell_kind(id)).image, is_on(e, id) ? "sprt1" : "sprt0");
            EXPECT_EQ(h.el(cell_kind(id)).x, x_of(e, id));
        }
        EXPECT_EQ(s.ending, e.ending);
        EXPECT_EQ(s.sndd1, e.sounds[0].index);
        EXPECT_EQ(s.sndd2, e.sounds[1].index);
        EXPECT_EQ(s.sndd3, e.sounds[2].index);
        EXPECT_EQ(s.snddb1.text(), e.sounds[0].label);
        EXPECT_EQ(s.snddb2.text(), e.sounds[1].label);
        EXPECT_EQ(s.snddb3.text(), e.sounds[2].label);
        EXPECT_EQ(s.frame_rate, e.frame_rate);
        EXPECT_EQ(s.speedb, e.speedb);
        EXPECT_EQ(s.adverts, adverts + e.adverts);
        // The reset's part: playing, nudge mode off, no track selected; the two
        // readouts a load leaves alone still show what they showed.
        EXPECT_EQ(s.on, 0);
        EXPECT_EQ(s.spd, 16);
        EXPECT_EQ(s.moving, 0);
        EXPECT_EQ(s.choice, 0);
        EXPECT_EQ(s.speede, 33);
        EXPECT_EQ(s.movingb, -48);
        // The restart stage put the playhead at 0; it compared 0 and moved on.
        EXPECT_EQ(h.el("player_o").x, 16);

        // Each track sounds where its cells stand, x / 16 frames into each loop.
        std::set<double> indices;
        for (const Sound& snd : e.sounds) indices.insert(snd.index);
        ASSERT_EQ(indices.size(), 3u) << "the tracks' sounds must differ to be told apart";
        std::map<int, std::vector<long long>> want;
        for (int loop = 0; loop < 2; ++loop)
            for (int id : e.on)
                want[static_cast<int>(e.sounds[track_of(id) - 1].index)].push_back(
                    static_cast<long long>(x_of(e, id)) / 16 + loop * e.loop_frames);
        for (auto& [asset, frames] : want) std::sort(frames.begin(), frames.end());
        h.step(static_cast<int>(2 * e.loop_frames) - 1);
        EXPECT_EQ(plays_by_asset(h, restart, restart + 2 * e.loop_frames), want);
        // The third loop starts on time: the playhead compares 0 again.
        h.step();
        EXPECT_EQ(h.el("player_o").x, 16);
    }
}

TEST(Presets, TheLoadRunsItsThreeStagesOnThreeConsecutiveFrames) {
    for (const Expected& e : expected()) {
        SCOPED_TRACE(e.kind);
        Harness h;
        h.to_main();
        h.step(20);
        mess_up(h);
        h.tap(e.kind);
        h.step();  // P: the reset only
        for (int id : kStepIds) EXPECT_EQ(flag(h, id), 0) << id;
        EXPECT_EQ(h.el("obj41").x, 64);
        EXPECT_EQ(h.state().ending, 1280);
        EXPECT_EQ(h.state().snddb1.text(), "drum1");
        EXPECT_EQ(h.state().frame_rate, 30);
        const double playhead_at_p = h.el("player_o").x;
        EXPECT_GT(playhead_at_p, 16) << "the playhead goes on where it was";

        h.step();  // P + 1: the pattern, with the playhead where it was
        for (int id : e.on) EXPECT_EQ(flag(h, id), 1) << id;
        EXPECT_EQ(h.state().ending, e.ending);
        EXPECT_EQ(h.state().snddb3.text(), e.sounds[2].label);
        EXPECT_EQ(h.state().frame_rate, 30);
        EXPECT_EQ(h.el("player_o").x, playhead_at_p + 16);

        h.step();  // P + 2: the restart
        EXPECT_EQ(h.el("player_o").x, 16);
        EXPECT_EQ(h.state().frame_rate, e.frame_rate);
    }
}

TEST(Presets, InThePatternStageThePlayheadWrapsAtTheNewEndAndPlaysWhatStandsAtIt) {
    struct Case {
        const char* kind;
        double compared_at_pattern;  // the playhead's x in frame P + 1
        std::vector<int> plays;      // in frame P + 1
    };
    // Zafa's obj1 stands at 64; Balady's loop ends at 512, so 960 wraps to 0, where
    // nothing stands.
    for (const Case& c : {Case{"zafa", 64, {23}}, Case{"balady_o", 960, {}}}) {
        SCOPED_TRACE(c.kind);
        Harness h;
        h.to_main();
        // The first frame of main_r compares 0; frame k compares 16 k.
        h.step(static_cast<int>(c.compared_at_pattern / 16) - 1);
        h.tap(c.kind);
        h.step();  // P
        h.step();  // P + 1
        EXPECT_EQ(h.last_plays, c.plays);
        EXPECT_EQ(h.el("player_o").x, (c.compared_at_pattern < expected(c.kind).ending ? c.compared_at_pattern : 0) + 16);
    }
}

TEST(Presets, TheTempoReadoutKeepsItsLevelUntilTheRestartStage) {
    for (const Expected& e : expected()) {
        SCOPED_TRACE(e.kind);
        Harness h;
        h.to_main();
        for (int i = 0; i < 3; ++i) {  // level 8, 45 frames a second
            h.tap("spd_plus");
            h.step(2);
        }
        ASSERT_EQ(h.state().speedb, 8);
        ASSERT_EQ(h.state().frame_rate, 45);
        h.tap(e.kind);
        for (int stage = 0; stage < 2; ++stage) {  // P and P + 1
            h.step();
            EXPECT_EQ(h.state().frame_rate, 30) << stage;
            EXPECT_EQ(h.state().speedb, 8) << stage;
            EXPECT_EQ(h.text_at(1110, 55), "8") << stage;
        }
        h.step();  // P + 2
        EXPECT_EQ(h.state().frame_rate, e.frame_rate);
        EXPECT_EQ(h.state().speedb, e.speedb);
        EXPECT_EQ(h.text_at(1110, 55), format_number(e.speedb));
    }
}

TEST(Presets, ALoadFromThePausedStateLeavesTheLoopPlaying) {
    Harness h;
    h.to_main();
    h.step(10);
    h.tap("stop_play_o");
    h.step(4);
    ASSERT_EQ(h.state().on, 1);
    ASSERT_EQ(h.state().spd, 0);
    const long long restart = load(h, "zafa");
    EXPECT_EQ(h.state().on, 0);
    EXPECT_EQ(h.state().spd, 16);
    EXPECT_EQ(h.text_at(105, 99), "PAUSE");
    h.step(9);
    EXPECT_EQ(h.el("player_o").x, 16 * 10);
    // obj1 at 64 and obj22 at 208 sound in the first loop.
    const auto plays = plays_by_asset(h, restart, restart + 10);
    EXPECT_EQ(plays.at(23), (std::vector<long long>{4}));
    EXPECT_EQ(plays.count(21), 0u);
    h.step(4);
    EXPECT_EQ(plays_by_asset(h, restart, restart + 14).at(21), (std::vector<long long>{13}));
}

// The whole record and every element as they stand, but `adverts`.
struct Snapshot {
    std::vector<std::pair<std::string, std::string>> fields;
    std::vector<std::string> elements;
};

Snapshot snapshot(Harness& h) {
    Snapshot s;
    for (const auto& [name, v] : h.state().fields())
        if (name != "adverts") s.fields.emplace_back(name, v.text());
    for (const auto& e : h.world().elements())
        if (!e->dead() && e->kind() != "second_finger")
            s.elements.push_back(e->kind() + " " + format_number(e->x) + " " + format_number(e->y) + " " + e->image +
                                 " " + format_number(e->opacity));
    return s;
}

TEST(Presets, TwoPressesEndInTheRhythmAndTempoOfTheLaterOne) {
    struct Case {
        const char* first;
        const char* second;
        long long gap;  // frames between the presses
    };
    for (const Case& c : {Case{"zafa", "balady_o", 1}, Case{"balady_o", "zafa", 1}, Case{"choby_o", "rock_o", 1},
                          Case{"house_o", "choby_o", 2}, Case{"choby_o", "choby_o", 1}, Case{"zafa", "zafa", 2}}) {
        SCOPED_TRACE(std::string(c.first) + " then " + c.second + ", " + std::to_string(c.gap) + " apart");
        Harness both, later_only;
        both.to_main();
        later_only.to_main();
        both.step(6);
        later_only.step(6);
        const double adverts = both.state().adverts;
        press_twice(both, c.first, c.second, c.gap);
        later_only.step(static_cast<int>(c.gap));
        later_only.tap(c.second);
        later_only.step();
        // The second press's restart stage is two frames after it.
        both.step(2);
        later_only.step(2);
        const Snapshot a = snapshot(both), b = snapshot(later_only);
        EXPECT_EQ(a.fields, b.fields);
        EXPECT_EQ(a.elements, b.elements);
        EXPECT_EQ(both.state().frame_rate, expected(c.second).frame_rate);
        EXPECT_EQ(both.state().speedb, expected(c.second).speedb);
        EXPECT_EQ(both.state().adverts, adverts + expected(c.first).adverts + expected(c.second).adverts);
        // And they go on to sound alike.
        const long long from = both.frame();
        both.step(160);
        later_only.step(160);
        EXPECT_EQ(plays_by_asset(both, from, from + 160), plays_by_asset(later_only, from, from + 160));
    }
}

TEST(Presets, ACellPressedInTheFrameAfterThePressTogglesAgainstThePattern) {
    struct Case {
        int id;
        double flag_after;
    };
    // Zafa switches obj1 and obj22 (placed at 208) on and leaves obj2 off.
    for (const Case& c : {Case{1, 0}, Case{22, 0}, Case{2, 1}}) {
        SCOPED_TRACE(c.id);
        Harness h;
        h.to_main();
        h.step(3);
        press_twice(h, "zafa", cell_kind(c.id), 1);  // P, and the cell in P + 1
        h.step();                                    // P + 2: the cell's timer
        EXPECT_EQ(flag(h, c.id), c.flag_after);
        EXPECT_EQ(h.el(cell_kind(c.id)).image, c.flag_after == 1 ? "sprt1" : "sprt0");
        EXPECT_EQ(h.el(cell_kind(c.id)).x, x_of(expected("zafa"), c.id));
        EXPECT_EQ(h.state().frame_rate, 30);
        EXPECT_EQ(h.el("player_o").x, 16);
    }
}

TEST(Presets, ZafasTracksTwoAndThreeStartTogetherAtTheirSixSharedPositions) {
    Harness h;
    h.to_main();
    const long long restart = load(h, "zafa");
    h.step(75);
    std::map<long long, std::multiset<int>> by_frame;
    for (const Play& p : h.plays)
        if (p.frame >= restart) by_frame[p.frame - restart].insert(p.asset);
    std::vector<long long> together, alone;
    for (const auto& [f, assets] : by_frame) {
        const bool tamb1 = assets.count(21) == 1, shik1 = assets.count(11) == 1;
        if (tamb1 && shik1) together.push_back(f);
        else if (tamb1 || shik1) alone.push_back(f);
    }
    // 208, 288, 368, 512, 816 and 960, 16 units a frame.
    EXPECT_EQ(together, (std::vector<long long>{13, 18, 23, 32, 51, 60}));
    EXPECT_TRUE(alone.empty());
}

TEST(Presets, LoopLengthControlsStepFromAnUnroundedEndByTheirThirtyTwoUnits) {
    struct Case {
        const char* kind;
        double longest, shortest;
    };
    for (const Case& c : {Case{"choby_o", 1102 + 6 * 32, 1102 - 27 * 32}, Case{"zafa", 1210 + 3 * 32, 1210 - 30 * 32}}) {
        SCOPED_TRACE(c.kind);
        Harness h;
        h.to_main();
        load(h, c.kind);
        for (int i = 0; i < 8; ++i) {
            h.tap("end_minus");
            h.step(2);
        }
        EXPECT_EQ(h.state().ending, c.longest);
        for (int i = 0; i < 40; ++i) {
            h.tap("end_plus");
            h.step(2);
        }
        EXPECT_EQ(h.state().ending, c.shortest);
    }
}

TEST(Presets, EachButtonDrawsItsNameTwelveUnitsAboveItsY) {
    Harness h;
    h.to_main();
    h.step();
    for (const Expected& e : expected()) {
        const Element& b = h.el(e.kind);
        const auto it = std::find_if(h.last_texts.begin(), h.last_texts.end(), [&](const DrawnText& t) {
            return t.x == b.x && t.y == b.y - 12;
        });
        ASSERT_NE(it, h.last_texts.end()) << e.kind;
        EXPECT_EQ(it->text, e.name);
        EXPECT_EQ(it->style.font, Font::f0);
        EXPECT_EQ(it->style.colour, Colour::white);
        EXPECT_EQ(it->style.align, Align::centre);
    }
}

TEST(Presets, OnlyChobyCountsItsPress) {
    Harness h;
    h.to_main();
    h.step(3);  // past the first frame's advertisement, which sets the count back
    for (const Expected& e : expected()) {
        const double before = h.state().adverts;
        h.tap(e.kind);
        h.step();
        EXPECT_EQ(h.state().adverts, before + e.adverts) << e.kind;
        h.step(4);
    }
}

// Keeps the names of the images a button draws.
class ImageNames final : public Canvas {
public:
    void begin(double, double) override {}
    void image(const std::string& name, double, double, double) override { names.push_back(name); }
    void text(const TextStyle&, double, double, const std::string&) override {}
    void end() override {}
    std::vector<std::string> names;
};

std::string drawn_image(Harness& h, const std::string& kind) {
    ImageNames c;
    h.el(kind).on_draw(c);
    return c.names.empty() ? "" : c.names.front();
}

TEST(Presets, TheButtonOfTheRhythmInForceIsDrawnLitUntilAnEdit) {
    Harness h;
    h.to_main();
    const auto lit = [&] {
        std::vector<std::string> out;
        for (const Expected& e : expected())
            if (drawn_image(h, e.kind).ends_with("_lit")) out.push_back(e.kind);
        return out;
    };
    EXPECT_TRUE(lit().empty());
    load(h, "balady_o");
    EXPECT_EQ(lit(), (std::vector<std::string>{"balady_o"}));
    EXPECT_EQ(h.el("balady_o").image, "preset_balady") << "the mark is drawn, never kept";
    h.tap("obj30");
    h.step(2);
    EXPECT_TRUE(lit().empty()) << "a step switched on";
    h.tap("obj30");
    h.step(2);
    EXPECT_EQ(lit(), (std::vector<std::string>{"balady_o"})) << "the same rhythm again";
    h.tap("spd_plus");
    h.step(2);
    EXPECT_TRUE(lit().empty()) << "another tempo";
    load(h, "zafa");
    h.tap("go_right_o");
    h.step(2);
    EXPECT_EQ(lit(), (std::vector<std::string>{"zafa"})) << "nudge mode alone changes nothing";
    h.tap("obj43");
    h.step(2);
    EXPECT_TRUE(lit().empty()) << "a cell moved";
}

TEST(PresetTable, NamesAreFoundWithoutRegardToCase) {
    struct Case {
        const char* name;
        const char* kind;  // nullptr: none
    };
    for (const Case& c : {Case{"zafa", "zafa"}, Case{"ZAFA", "zafa"}, Case{"Rock", "rock_o"}, Case{"rOcK", "rock_o"},
                          Case{"choby", "choby_o"}, Case{"CHOBY", "choby_o"}, Case{"house", "house_o"},
                          Case{"Balady", "balady_o"}, Case{"", nullptr}, Case{"zaf", nullptr}, Case{"zafas", nullptr},
                          Case{"choby_o", nullptr}, Case{"house ", nullptr}}) {
        const Preset* p = find_preset(c.name);
        if (!c.kind) {
            EXPECT_EQ(p, nullptr) << '"' << c.name << '"';
            continue;
        }
        ASSERT_NE(p, nullptr) << c.name;
        EXPECT_EQ(p->kind, c.kind) << c.name;
    }
}

}  // namespace
}  // namespace sb::test
