// The three screens of main_r: navigation, fade overlays, backgrounds, the save slots'
// places, and the loop going on wherever the camera is.
#include <gtest/gtest.h>

#include <algorithm>

#include "app/app.hpp"
#include "app/help.hpp"
#include "platform/text_metrics.hpp"
#include "presets/preset_table.hpp"
#include "saves/save_slot.hpp"
#include "shell/layout.hpp"
#include "support/harness.hpp"

namespace sb::test {
namespace {

struct Screens : ::testing::Test {
    Harness h;
    void SetUp() override { h.to_main(); }
    // Opacities of the live overlays of that kind, oldest first.
    std::vector<double> fades(const std::string& kind) {
        std::vector<double> out;
        for (Element* e : h.world().find_all(kind)) out.push_back(e->opacity);
        return out;
    }
};

TEST_F(Screens, EachButtonMovesTheCameraCreatesItsOverlaysAndCountsATap) {
    struct Case {
        const char* button;
        double camera;
        std::vector<std::string> overlays;  // created in the press, in order
    };
    const std::vector<Case> route = {{"go_to_snd_room", 2560, {"fade_in_1", "fade_in_2"}},
                                     {"go_to_main_room", 0, {"fade_in_1"}},
                                     {"goto_training_o", 3840, {"fade_in_1", "fade_in_3"}},
                                     {"go_to_main_o", 0, {"fade_in_1"}}};
    for (const Case& c : route) {
        const double adverts = h.park_adverts();
        h.step(12);  // every earlier overlay is gone
        const size_t before = h.world().elements().size();
        h.tap(c.button);
        h.step();
        EXPECT_EQ(h.world().camera_x, c.camera) << c.button;
        EXPECT_EQ(h.state().adverts, adverts + 1) << c.button;
        ASSERT_EQ(h.world().elements().size(), before + c.overlays.size()) << c.button;
        for (size_t i = 0; i < c.overlays.size(); ++i) {
            const Element& o = *h.world().elements()[before + i];
            EXPECT_EQ(o.kind(), c.overlays[i]);
            EXPECT_EQ(o.opacity, 1) << "drawn fully covering in the frame of the press";
            EXPECT_EQ(o.x, o.kind() == "fade_in_1" ? 0 : o.kind() == "fade_in_2" ? 2560 : 3840);
            EXPECT_EQ(o.y, 0);
        }
        h.step();  // the release
    }
}

// The list of worlds is main_r's views: each screen's bit is its place in the list, its
// left edge the view the camera takes, its way back its first element there, and the
// help lists it at that x (the window tests read the screens from there).
TEST_F(Screens, EachScreenOfTheListIsAViewOfMainAtItsLeftEdgeAndTheHelpSaysWhere) {
    const auto list = main_screens();
    ASSERT_EQ(list.size(), 3u);
    const std::string help = help_text("");
    for (size_t i = 0; i < list.size(); ++i) {
        const screens::Screen& s = *list[i];
        SCOPED_TRACE(s.name);
        EXPECT_EQ(s.bit, 1u << i);
        EXPECT_EQ(h.world().view(i), s.origin);
        if (i > 0) {
            const Element& back = h.el(s.back.kind);
            EXPECT_EQ(back.x, s.origin + s.back.place.cx());
            EXPECT_EQ(back.help().views, s.bit);
            EXPECT_EQ(h.el(s.in.kind).help().views, list[0]->bit) << "the way in stands on the first screen";
        }
        std::string line = "  " + std::string(s.name) + ":";
        line += std::string(14 - line.size(), ' ') + std::to_string(static_cast<long long>(s.origin)) + "\n";
        EXPECT_NE(help.find(line), std::string::npos) << line;
    }
}

TEST_F(Screens, APressTowardsTheScreenAlreadyShownStillMovesCreatesAndCounts) {
    h.tap("go_to_snd_room");
    h.step(12);
    // The sequencer's button cannot be reached from the sound screen; its handler is
    // what the press would run.
    const double adverts = h.state().adverts;
    h.el("go_to_snd_room").on_press();
    EXPECT_EQ(h.world().camera_x, 2560);
    EXPECT_EQ(h.state().adverts, adverts + 1);
    EXPECT_EQ(fades("fade_in_1").size(), 1u);
    EXPECT_EQ(fades("fade_in_2").size(), 1u);
}

TEST_F(Screens, AnOverlayIsDrawnTenTimesFromOneDownToATenthAtEveryFrameRate) {
    for (double rate : {10.0, 30.0, 55.0}) {
        h.state().frame_rate = rate;
        h.tap("goto_training_o");
        std::vector<double> seen;
        for (int i = 0; i < 12; ++i) {
            h.step();
            const auto f = fades("fade_in_3");
            if (!f.empty()) seen.push_back(f.front());
        }
        ASSERT_EQ(seen.size(), 10u) << rate << " fps";
        for (size_t i = 0; i < seen.size(); ++i) EXPECT_NEAR(seen[i], 1 - 0.1 * static_cast<double>(i), 1e-9);
        EXPECT_GT(seen.back(), 0.05) << "never alive below a tenth";
        h.tap("go_to_main_o");
        h.step(12);
    }
}

TEST_F(Screens, ComingBackWithinTenFramesShowsTwoSequencerOverlaysEachFadingByItself) {
    h.tap("go_to_snd_room");
    h.step(4);  // press, release, then two more frames
    h.tap("go_to_main_room");
    h.step();
    const auto both = fades("fade_in_1");
    ASSERT_EQ(both.size(), 2u);
    EXPECT_NEAR(both[0], 0.6, 1e-9);  // the older, four frames on
    EXPECT_EQ(both[1], 1);
    h.step(6);
    EXPECT_EQ(fades("fade_in_1").size(), 1u) << "the older one is gone after its tenth frame";
    h.step(4);
    EXPECT_TRUE(fades("fade_in_1").empty());
}

TEST_F(Screens, BackgroundsStandAtTheirScreensAndNoOverlayOutlivesAReset) {
    EXPECT_EQ(h.el("bg").x, 2560);
    EXPECT_EQ(h.el("bg_load_o").x, 3840);
    h.tap("goto_training_o");
    h.step(2);
    h.tap("go_to_main_o");
    h.step();
    ASSERT_FALSE(fades("fade_in_1").empty());
    h.press("hold_to_reset");
    h.step(50);
    EXPECT_EQ(h.world().camera_x, 0);
    for (const char* k : {"fade_in_1", "fade_in_2", "fade_in_3"}) EXPECT_TRUE(fades(k).empty()) << k;
}

TEST_F(Screens, TheLoopPlaysOnEveryScreenAndThePointerReachesOnlyTheShownOne) {
    h.state().r[1] = 1;  // step 1 sounds at x 64, 4 frames into every loop
    h.el("obj1").image = "sprt1";
    h.tap("go_to_snd_room");
    h.step(2);
    h.plays.clear();
    h.step(80);  // a loop of 80 frames at 1280
    EXPECT_EQ(std::count_if(h.plays.begin(), h.plays.end(), [](const Play& p) { return p.asset == 2; }), 1);
    // obj1's place on the sequencer screen is empty sound-screen floor here.
    const Element& cell = h.el("obj1");
    h.press_at(cell.x, cell.y);
    h.step();
    h.release();
    h.step(2);
    EXPECT_EQ(h.state().r[1], 1) << "a press on the sound screen never reaches a step cell";
}

TEST_F(Screens, TheNavigationLabelsStandWhereTheyAreFixed) {
    h.step();
    EXPECT_EQ(h.text_at(178, 625), "Saved Rhythms");
    h.tap("goto_training_o");
    h.step();
    EXPECT_EQ(h.text_at(3986, 40), "Back  ");
    EXPECT_EQ(h.text_at(4326, 40), "Hold to save or release to load ");
    // The second play/pause label is on the sound screen.
    EXPECT_EQ(h.text_at(2834, 110), "PAUSE");
}

// The bar along the sequencer's top: every control as tall as a pad, play/pause with its
// label inside it, and none over the preset buttons under the bar.
TEST_F(Screens, EveryControlOfTheTopBarIsAsTallAsAPadAndClearOfThePresets) {
    h.step();
    const Box play = h.world().box(h.el("stop_play_o"));
    for (const char* kind : {"stop_play_o", "end_minus", "end_plus", "go_left_o", "go_right_o", "spd_minus", "spd_plus"}) {
        const Box b = h.world().box(h.el(kind));
        EXPECT_EQ(b.bottom - b.top, layout::kPadSize) << kind;
        for (const Preset& p : kPresets) EXPECT_LE(b.bottom, h.world().box(h.el(std::string(p.kind))).top) << kind;
    }
    EXPECT_EQ(h.text_at(105, 99), "PAUSE");
    EXPECT_GT(99, play.top);
    EXPECT_LT(99 + font_em(Font::f1), play.bottom) << "the label stands inside its control";
}

// The ten cards in two rows of five under their names; each card's bubble, above the
// first row and under the second, stays on the screen and off every card and the banner.
TEST_F(Screens, TheSlotsStandUnderTheirNamesClearOfEachOtherAndOfTheBanner) {
    using namespace layout;
    const auto overlap = [](const Box& a, const Box& b) {
        return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
    };
    std::vector<Box> cards;
    for (int n = 1; n <= kSlotCount; ++n) {
        const Element& e = h.el("save" + std::to_string(n) + "_o");
        const Box b = h.world().box(e);
        EXPECT_EQ(b.left, kSavesScreenX + kSlotX[(n - 1) % 5] - kSlotW / 2) << n;
        EXPECT_EQ(b.top, kSlotY[(n - 1) / 5] - kSlotH / 2) << n;
        EXPECT_EQ(slot_texts(n).name_x, b.left + slot_card::kTextInset) << "the name from the card's left edge";
        EXPECT_GT(slot_texts(n).name_y, b.top);
        EXPECT_GT(slot_texts(n).count_x, e.x) << "the countdown stands right of the name's middle";
        cards.push_back(b);
    }
    const Box banner{kSavesScreenX + kBanner.x, kBanner.y, kSavesScreenX + kBanner.right(), kBanner.bottom()};
    for (size_t i = 0; i < cards.size(); ++i) {
        const Element& e = h.el("save" + std::to_string(i + 1) + "_o");
        const bool above = i < 5;
        const double top = above ? cards[i].top - slot_card::kTipGap - slot_card::kTipH : cards[i].bottom + slot_card::kTipGap;
        const Box tip{e.x - slot_card::kTipW / 2, top, e.x + slot_card::kTipW / 2, top + slot_card::kTipH};
        EXPECT_GE(tip.left, kSavesScreenX) << i + 1;
        EXPECT_LE(tip.right, kSavesScreenX + kScreenW) << i + 1;
        EXPECT_FALSE(overlap(tip, banner)) << i + 1;
        EXPECT_GE(cards[i].left, kSavesScreenX);
        EXPECT_LE(cards[i].right, kSavesScreenX + kScreenW);
        EXPECT_FALSE(overlap(cards[i], banner)) << i + 1;
        for (size_t j = 0; j < cards.size(); ++j) {
            if (j != i) {
                EXPECT_FALSE(overlap(cards[i], cards[j])) << i + 1 << " and " << j + 1;
            }
            EXPECT_FALSE(overlap(tip, cards[j])) << "bubble of " << i + 1 << " over " << j + 1;
        }
        for (const Rect& p : kPromo) {
            const Box promo{kSavesScreenX + p.x, p.y, kSavesScreenX + p.right(), p.bottom()};
            EXPECT_FALSE(overlap(tip, promo)) << "bubble of " << i + 1 << " over a promotion";
            EXPECT_FALSE(overlap(cards[i], promo)) << i + 1;
        }
    }
}

// However long a slot's name, on one line or two, it never reaches the countdown or its
// pill: each line of the name as the slot draws it, measured as the fonts set it, stays
// clear of both, and all of them stay on the card, on every slot, at every size (the
// texts scale with the world).
TEST_F(Screens, ASlotsNameAndItsCountdownNeverOverlap) {
    using namespace layout;
    const auto overlap = [](const Box& a, const Box& b) {
        return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
    };
    const auto inside = [](const Box& a, const Box& b) {
        return a.left >= b.left && a.right <= b.right && a.top >= b.top && a.bottom <= b.bottom;
    };
    const std::string names[] = {"Rock steady night", std::string(300, 'W'), "Mmmmmmm#mmmmmmmmmmmmmmmm",
                                 "WWWWWWWWWWWW#WWWWWWWWWWWW#WWW", "Save2", "ab", "\xC3\x9C" "ber#" + std::string(40, 'm')};
    h.tap("goto_training_o");
    h.step(2);
    const ImageInfo& pill = *app_images().find("slot_count");
    for (const std::string& name : names) {
        for (int n = 1; n <= kSlotCount; ++n) h.state().save[static_cast<size_t>(n)] = Value(name);
        h.step();
        for (int n = 1; n <= kSlotCount; ++n) {
            SCOPED_TRACE("slot " + std::to_string(n) + ", " + name.substr(0, 30));
            const SlotTexts at = slot_texts(n);
            const Box card = h.world().box(h.el("save" + std::to_string(n) + "_o"));
            const auto drawn = std::find_if(h.last_texts.begin(), h.last_texts.end(), [&](const DrawnText& t) {
                return t.x == at.name_x && t.y == at.name_y && t.style.font == Font::f0;
            });
            ASSERT_NE(drawn, h.last_texts.end());
            EXPECT_EQ(drawn->text, shown_slot_name(n, Value(name)));
            const std::string count = h.text_at(at.count_x, at.count_y);
            ASSERT_EQ(count, "60");
            const double cw = text_width(Font::f15, count);
            // The digits' em box (their line's gap under it left out).
            const Box digits{at.count_x - cw / 2, at.count_y, at.count_x + cw / 2, at.count_y + font_em(Font::f15)};
            const double py = at.count_y + slot_card::kCountDrop - pill.oy;
            const Box pill_box{at.count_x - pill.ox, py, at.count_x - pill.ox + pill.w, py + pill.h};
            EXPECT_TRUE(inside(pill_box, card));
            EXPECT_TRUE(inside(digits, pill_box)) << "the digits sit on their pill";
            double top = at.name_y;
            for (size_t start = 0; start <= drawn->text.size();) {
                const size_t nl = std::min(drawn->text.find('\n', start), drawn->text.size());
                const double w = text_width(Font::f0, std::string_view(drawn->text).substr(start, nl - start));
                const Box line{at.name_x, top, at.name_x + w, top + 1.17 * font_em(Font::f0)};
                EXPECT_FALSE(overlap(line, pill_box)) << "line at " << top;
                EXPECT_FALSE(overlap(line, digits)) << "line at " << top;
                EXPECT_GE(line.left, card.left);
                EXPECT_LE(line.right, card.right);
                top += slot_card::kNameLine;
                start = nl + 1;
            }
        }
    }
}

}  // namespace
}  // namespace sb::test
