// The advertising and the cross-promotion: the extension's calls in their frames, the
// count of taps that brings the next full-screen advertisement, which taps count, and
// the promotion buttons' links.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

#include "app/script_driver.hpp"
#include "model/step_ids.hpp"
#include "platform/value.hpp"
#include "support/harness.hpp"

namespace sb::test {
namespace {

long shows(const std::vector<std::string>& calls) { return std::count(calls.begin(), calls.end(), "ads.show"); }

TEST(Advertising, TheSetUpInitialisesFirstThenLoadsAndTheBannerComesWithMain) {
    Harness h;
    const Settings s = default_settings();
    std::vector<std::string> calls;
    while (h.world().name() != "main_r") {
        h.step();
        calls.insert(calls.end(), h.last_calls.begin(), h.last_calls.end());
        if (h.frame() == 0) {
            EXPECT_EQ(h.last_calls, (std::vector<std::string>{"ads.init " + s.interstitial_id + " " + s.ads_app_id,
                                                               "ads.load"}))
                << "the initialisation at creation, the load in the next frame (frame 0)";
        }
    }
    EXPECT_EQ(h.state().adverts, 7);
    // main_r's elements were created at the end of frame 49: the banner, placed at once.
    EXPECT_EQ(h.last_calls, (std::vector<std::string>{"ads.banner " + s.banner_id + " 1", "ads.move 480 670"}));
    EXPECT_EQ(calls.front().rfind("ads.init ", 0), 0u) << "the initialisation comes before every other call";
    EXPECT_EQ(std::count_if(calls.begin(), calls.end(), [](const std::string& c) { return c.rfind("ads.", 0) == 0; }),
              4);
}

TEST(Advertising, TheFirstFrameOfMainAsksForAnInterstitialAndClearsTheCountAndLoadsTheNextOneFrameLater) {
    Harness h;
    h.to_main();
    h.step();
    EXPECT_EQ(h.frame(), 50);
    EXPECT_EQ(h.last_calls, std::vector<std::string>{"ads.show"});
    EXPECT_EQ(h.state().adverts, 0);
    h.step();
    EXPECT_EQ(h.last_calls, std::vector<std::string>{"ads.load"});
    h.step(20);
    EXPECT_TRUE(h.last_calls.empty()) << "nothing more until the taps are counted";
}

// The interstitial element's handlers, with an extension that records its calls and
// the banner's size queries, on a display of a phone's shape.
class LoggedAds final : public Ads {
public:
    explicit LoggedAds(std::vector<std::string>& log) : log_(log) {}
    void init(const std::string&, const std::string&) override { log_.push_back("init"); }
    void load_interstitial() override { log_.push_back("load"); }
    void show_interstitial() override { log_.push_back("show"); }
    void add_banner(const std::string& id, int size) override {
        log_.push_back("add " + id + " " + std::to_string(size));
        added_ = true;
    }
    // A banner's size is known only once it has been added.
    double banner_width() override { return note("width", added_ ? 1080 : 0); }
    double banner_height() override { return note("height", added_ ? 170 : 0); }
    void move_banner(double x, double y) override {
        log_.push_back("move " + format_number(x) + " " + format_number(y));
    }

private:
    double note(const char* what, double v) {
        log_.push_back(what);
        return v;
    }
    std::vector<std::string>& log_;
    bool added_ = false;
};

TEST(Advertising, TheBannerIsCentredOnTheDisplaysBottomEdgeFromTheSizesReportedAfterTheAdd) {
    TempDir dir;
    FileStorage storage(dir.path());
    RecordingAudio audio;
    CallLog log;
    ScriptedPrompt prompt(log);
    RecordingLinks links(log);
    std::vector<std::string> calls;
    LoggedAds ads(calls);
    FixedDisplay display(1440, 3120);
    Services services{audio, storage, prompt, links, ads, display};
    Settings settings = default_settings();
    settings.banner_id = "unit-b";
    App app(services, settings);
    app.start();
    NullCanvas canvas;
    while (app.world().name() != "main_r") app.frame(canvas);
    EXPECT_EQ(calls, (std::vector<std::string>{"init", "load", "add unit-b 1", "height", "width", "move 180 2950"}));
}

struct Counting : ::testing::Test {
    Harness h;
    void SetUp() override {
        h.to_main();
        h.step(2);  // the first show and its load
        ASSERT_EQ(h.state().adverts, 0);
    }
    // Taps kind; the calls of its press frame and of its release frame.
    std::pair<std::vector<std::string>, std::vector<std::string>> tap(const std::string& kind) {
        h.tap(kind);
        h.step();
        auto pressed = h.last_calls;
        h.step();
        return {pressed, h.last_calls};
    }
};

TEST_F(Counting, FiveCountedTapsAskAgainInTheFrameOfTheFifthAndTheSixthCountsFromOne) {
    // Presses and a release, on the sequencer's counted controls.
    const std::vector<std::string> taps = {"stop_play_o", "go_left_o", "end_plus", "spd_minus"};
    for (size_t i = 0; i < taps.size(); ++i) {
        const auto [pressed, released] = tap(taps[i]);
        EXPECT_EQ(shows(pressed) + shows(released), 0) << taps[i];
        EXPECT_EQ(h.state().adverts, static_cast<double>(i + 1));
    }
    h.step(8);
    // The fifth: hold_to_reset, counted on its release.
    h.press("hold_to_reset");
    h.step(3);
    EXPECT_EQ(h.state().adverts, 4);
    EXPECT_EQ(shows(h.last_calls), 0);
    h.release();
    h.step();
    EXPECT_EQ(h.last_calls, std::vector<std::string>{"ads.show"}) << "in the frame of the fifth counted tap";
    EXPECT_EQ(h.state().adverts, 0);
    h.step();
    EXPECT_EQ(h.last_calls, std::vector<std::string>{"ads.load"});
    tap("spd_plus");
    EXPECT_EQ(h.state().adverts, 1);
}

TEST_F(Counting, TwoCountedTapsInOneFrameFromFourToSixAskOnce) {
    h.state().adverts = 4;
    // One press reaching two counted controls: end_plus moved onto spd_plus.
    Element& a = h.el("spd_plus");
    Element& b = h.el("end_plus");
    b.x = a.x;
    b.y = a.y;
    h.tap("spd_plus");
    h.step();
    EXPECT_EQ(h.last_calls, std::vector<std::string>{"ads.show"});
    EXPECT_EQ(h.state().adverts, 0) << "cleared, not left at 1";
    h.step();
    EXPECT_EQ(h.last_calls, std::vector<std::string>{"ads.load"});
}

TEST_F(Counting, TheCountGoesOnFromItsValueAfterAHoldToReset) {
    struct Case {
        double before;
        bool show_at_release;
    };
    for (const Case c : {Case{2, false}, Case{4, true}}) {
        h.state().adverts = c.before;
        h.press("hold_to_reset");
        std::vector<std::string> calls;
        for (int i = 0; i < 50; ++i) {
            h.step();
            calls.insert(calls.end(), h.last_calls.begin(), h.last_calls.end());
        }
        // main_r was entered again: the banner anew, no set-up, and no show at once.
        EXPECT_EQ(std::count(calls.begin(), calls.end(), "ads.banner " + default_settings().banner_id + " 1"), 1);
        EXPECT_FALSE(std::any_of(calls.begin(), calls.end(), [](const std::string& s) {
            return s.rfind("ads.init", 0) == 0;
        }));
        h.step();  // the new world's first frame, the button still held
        EXPECT_EQ(shows(h.last_calls), 0);
        EXPECT_EQ(h.state().adverts, c.before);
        h.release();
        h.step();
        EXPECT_EQ(shows(h.last_calls), c.show_at_release ? 1 : 0) << c.before;
        EXPECT_EQ(h.state().adverts, c.show_at_release ? 0 : c.before + 1);
        h.step(2);
    }
}

// Which taps count, over every element kind of the app. A kind the layout adds must be
// listed here, so a new control cannot count (or fail to) unnoticed.
enum class Counts { on_press, on_release, never, no_touch_area };

struct Row {
    std::string kind;
    Counts counts;
    std::string made_by = {};  // an element created at run time: the button whose press makes it
    // Kinds that arrive with another piece of work still being merged; checked as soon as
    // they exist in the layout.
    std::string pending = {};
};

std::vector<Row> counted_taps_table() {
    using C = Counts;
    std::vector<Row> rows = {
        // The start-up screen.
        {"splash", C::never},
        {"goto_room0", C::no_touch_area},
        {"load_vid_ads_first_room", C::no_touch_area},
        // The sequencer screen.
        {"seq_bg", C::never},
        {"stop_play_o", C::on_press},
        {"hold_to_reset", C::on_release},
        {"end_plus", C::on_press},
        {"end_minus", C::on_press},
        {"spd_plus", C::on_press},
        {"spd_minus", C::on_press},
        {"go_left_o", C::on_press},
        {"go_right_o", C::on_press},
        {"object36", C::never},
        {"player_o", C::never},
        {"goto_training_o", C::on_press},
        {"go_to_snd_room", C::on_press},
        // The sound screen.
        {"bg", C::never},
        {"go_to_main_room", C::on_press},
        {"choice_1_o", C::never},
        {"choice_2_o", C::never},
        {"choice_3_o", C::never},
        // The saves screen.
        {"bg_load_o", C::never},
        {"go_to_main_o", C::on_press},
        {"promo_1_o", C::never},
        {"promo_2_o", C::never},
        {"share_o", C::never},
        // UNDO has no touch area until a rhythm is replaced, and then counts nothing.
        {"undo_o", C::no_touch_area},
        {"opened_beat_o", C::no_touch_area},
        // The advertising, over every screen.
        {"show_ads_banner", C::no_touch_area},
        {"show_ads_video_eah_5", C::no_touch_area},
        // The fade overlays, made by the navigation.
        {"fade_in_1", C::never, "go_to_snd_room"},
        {"fade_in_2", C::never, "go_to_snd_room"},
        {"fade_in_3", C::never, "goto_training_o"},
        // PENDING the presets: choby_o is the only preset button that counts.
        {"choby_o", C::on_press, {}, "presets"},
        {"rock_o", C::never, {}, "presets"},
        {"house_o", C::never, {}, "presets"},
        {"balady_o", C::never, {}, "presets"},
        {"zafa", C::never, {}, "presets"},
    };
    for (int id : kStepIds) rows.push_back({cell_kind(id), C::never});
    for (int n = 1; n <= 50; ++n) rows.push_back({"snd" + std::to_string(n) + "_o", C::never});
    // PENDING the save slots: no slot gesture counts.
    for (int n = 1; n <= 10; ++n) rows.push_back({"save" + std::to_string(n) + "_o", C::never, {}, "slots"});
    return rows;
}

double screen_of(double world_x) {
    double cam = 0;
    for (double c : {0.0, 2560.0, 3840.0})
        if (c <= world_x) cam = c;
    return cam;
}

TEST(CountedTaps, EveryKindOfTheAppCountsOnPressOnReleaseOrNever) {
    const std::vector<Row> table = counted_taps_table();
    const auto row_of = [&](const std::string& kind) -> const Row* {
        for (const Row& r : table)
            if (r.kind == kind) return &r;
        return nullptr;
    };
    Harness h;
    std::set<std::string> seen;
    std::set<std::string> checked;
    const auto note_kinds = [&] {
        for (const auto& e : h.world().elements()) {
            seen.insert(e->kind());
            EXPECT_NE(row_of(e->kind()), nullptr) << e->kind() << " is missing from the table";
        }
    };

    // One press and release on the kind, where nothing that counts lies under it too.
    const auto check = [&](const Row& row) {
        SCOPED_TRACE(row.kind);
        if (!row.made_by.empty()) {
            h.world().camera_x = screen_of(h.el(row.made_by).x);
            h.tap(row.made_by);
            h.step(2);
            note_kinds();
        }
        Element* e = h.world().find(row.kind);
        ASSERT_NE(e, nullptr);
        const Box b = h.world().box(*e);
        if (row.counts == Counts::no_touch_area) {
            EXPECT_FALSE(b.right > b.left && b.bottom > b.top) << "a touch area of " << b.right - b.left << " x "
                                                              << b.bottom - b.top;
            checked.insert(row.kind);
            return;
        }
        const double cam = screen_of(b.left);
        double px = -1, py = -1;
        const int nx = std::max(2, static_cast<int>(std::ceil((b.right - b.left) / 8)));
        const int ny = std::max(2, static_cast<int>(std::ceil((b.bottom - b.top) / 8)));
        for (int j = 0; j < ny && px < 0; ++j) {
            for (int i = 0; i < nx && px < 0; ++i) {
                const double x = b.left + (i + 0.5) * (b.right - b.left) / nx;
                const double y = b.top + (j + 0.5) * (b.bottom - b.top) / ny;
                if (x < cam || x - cam >= kScreenW || y < 0 || y >= kScreenH) continue;
                bool alone = true;
                for (const auto& o : h.world().elements()) {
                    if (o.get() == e || o->dead() || !h.world().box(*o).contains(x, y)) continue;
                    const Row* r = row_of(o->kind());
                    alone = alone && r && r->counts == Counts::never;
                }
                if (alone) px = x, py = y;
            }
        }
        ASSERT_GE(px, 0) << "no point of its touch area free of controls that count";
        h.world().camera_x = cam;
        h.state().adverts = 0;
        h.press_at(px - cam, py);
        h.release();
        h.step();
        const double at_press = h.state().adverts;
        h.step();
        const double at_release = h.state().adverts - at_press;
        EXPECT_EQ(at_press, row.counts == Counts::on_press ? 1 : 0);
        EXPECT_EQ(at_release, row.counts == Counts::on_release ? 1 : 0);
        checked.insert(row.kind);
        h.step(12);  // overlays of a navigation press are gone
    };

    // The start-up screen lasts 50 frames; its taps come first.
    note_kinds();
    for (const char* k : {"splash", "goto_room0", "load_vid_ads_first_room"}) check(*row_of(k));
    EXPECT_EQ(h.world().name(), "room0");
    h.to_main();
    h.step();
    note_kinds();
    for (const Row& row : table) {
        if (checked.count(row.kind)) continue;
        if (!row.pending.empty() && !h.world().find(row.kind) && row.made_by.empty()) continue;
        check(row);
    }
    for (const Row& row : table) {
        if (row.pending.empty()) {
            EXPECT_TRUE(seen.count(row.kind)) << row.kind << " is in the table but not the app";
        }
    }
}

// The promotion buttons open their links on a release over them, and nothing else.
TEST(Promotion, AReleaseOverAButtonOpensItsLinkWhereverThePressBegan) {
    const Settings s = default_settings();
    struct Case {
        const char* name;
        const char* press_on;  // a kind, or "" for an empty place of the saves screen
        const char* slide_to;  // the same, or nullptr for no slide
        std::vector<std::string> links;
    };
    const std::vector<Case> cases = {
        {"a tap on promo_1_o", "promo_1_o", nullptr, {"link " + s.promo_link_1}},
        {"a tap on promo_2_o", "promo_2_o", nullptr, {"link " + s.promo_link_2}},
        {"a press that slides off", "promo_1_o", "", {}},
        {"a press elsewhere that slides onto it", "", "promo_2_o", {"link " + s.promo_link_2}},
        {"from one button onto the other", "promo_2_o", "promo_1_o", {"link " + s.promo_link_1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Harness h;
        h.to_main();
        h.tap("goto_training_o");
        h.step(14);
        ASSERT_EQ(h.world().camera_x, 3840);
        const double adverts = h.state().adverts;
        const auto place = [&](const char* kind, double& x, double& y) {
            if (*kind) {
                ASSERT_TRUE(screen_centre(h.world(), kind, x, y));
            } else {
                x = 640, y = 690;  // the saves screen's floor, under the slots
            }
        };
        double x = 0, y = 0;
        place(c.press_on, x, y);
        h.press_at(x, y);
        h.step(3);  // press and hold: nothing yet
        EXPECT_TRUE(h.last_calls.empty());
        if (c.slide_to) {
            place(c.slide_to, x, y);
            h.move_to(x, y);
            h.step(2);
        }
        EXPECT_TRUE(h.last_calls.empty()) << "a button does nothing on press, hold or leave";
        h.release();
        h.step();
        EXPECT_EQ(h.last_calls, c.links);
        EXPECT_EQ(h.state().adverts, adverts) << "never a counted tap";
        h.step(3);
        EXPECT_TRUE(h.last_calls.empty());
    }
}

TEST(Promotion, TheButtonsStandOnTheSavesScreenAndDrawNoText) {
    Harness h;
    h.to_main();
    h.tap("goto_training_o");
    h.step(14);
    for (const char* kind : {"promo_1_o", "promo_2_o"}) {
        const Box b = h.world().box(h.el(kind));
        EXPECT_GE(b.left, 3840) << kind;
        EXPECT_LE(b.right, 3840 + kScreenW) << kind;
        for (const DrawnText& t : h.last_texts)
            EXPECT_FALSE(b.contains(t.x, t.y)) << kind << " has a text on it: " << t.text;
    }
}

}  // namespace
}  // namespace sb::test
