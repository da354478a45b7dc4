// The sound screen: track selectors and sound buttons.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "platform/text_metrics.hpp"
#include "sequencer/places.hpp"
#include "sounds/families.hpp"
#include "sounds/places.hpp"
#include "sounds/sound_table.hpp"
#include "support/harness.hpp"

namespace sb::test {
namespace {

struct Picker : ::testing::Test {
    Harness h;
    void SetUp() override {
        h.to_main();
        h.tap("go_to_snd_room");
        h.step(2);
    }
    std::vector<double> opacities() {
        return {h.el("choice_1_o").opacity, h.el("choice_2_o").opacity, h.el("choice_3_o").opacity};
    }
};

TEST_F(Picker, SelectorsFollowTheTransitionTableOneFrameAfterThePress) {
    struct Step {
        const char* press;
        double choice_in_press_frame, choice_after;
        std::vector<double> shown_after;
    };
    const std::vector<Step> steps = {
        {"choice_1_o", 0, 1, {0, 1, 1}},  // select
        {"choice_2_o", 1, 2, {1, 0, 1}},  // switch: no frame without a track between
        {"choice_2_o", 2, 0, {1, 1, 1}},  // the hidden one deselects
        {"choice_3_o", 0, 3, {1, 1, 0}},
    };
    const double adverts = h.state().adverts;
    for (const Step& s : steps) {
        h.tap(s.press);
        h.step();
        EXPECT_EQ(h.state().choice, s.choice_in_press_frame) << s.press;
        h.step();
        EXPECT_EQ(h.state().choice, s.choice_after) << s.press;
        EXPECT_EQ(opacities(), s.shown_after) << s.press;
    }
    EXPECT_EQ(h.state().adverts, adverts) << "no selector tap is counted";
}

TEST_F(Picker, ASoundButtonPreviewsAssignsAndFlashesForFiveFrames) {
    // No track selected: only a preview.
    h.tap("snd12_o");  // row 11, shik1
    h.step();
    EXPECT_EQ(h.last_plays, std::vector<int>{11});
    EXPECT_EQ(h.state().sndd1, 2);
    EXPECT_EQ(h.el("snd12_o").image, "sprt1");
    h.step(4);
    EXPECT_EQ(h.el("snd12_o").image, "sprt1") << "the press frame and the four after it";
    h.step();
    EXPECT_EQ(h.el("snd12_o").image, "sprt0");
    // The first sound pressed after a selector press goes to the new track: the
    // selector's timer runs in the next frame before anything else.
    h.tap("choice_2_o");
    h.step();
    h.tap("snd47_o");  // row 46, shot; pressed once the selector's release is in
    h.step();
    EXPECT_EQ(h.state().choice, 2) << "already in the frame after the press";
    h.step();
    EXPECT_EQ(h.last_plays, std::vector<int>{46});
    EXPECT_EQ(h.state().sndd2, 46);
    EXPECT_EQ(h.state().snddb2, Value("shot"));
    EXPECT_EQ(h.state().sndd1, 2);
}

TEST_F(Picker, APressDuringTheFlashPlaysAgainAndRestartsIt) {
    h.tap("snd1_o");
    h.step(3);
    h.tap("snd1_o");
    h.step();
    EXPECT_EQ(h.last_plays, std::vector<int>{0});
    h.step(4);
    EXPECT_EQ(h.el("snd1_o").image, "sprt1");
    h.step();
    EXPECT_EQ(h.el("snd1_o").image, "sprt0");
}

TEST_F(Picker, AResetKeepsTheSelectorsLookAndHoldToResetShowsThemAll) {
    h.tap("choice_1_o");
    h.step(2);
    // A reset from elsewhere (a preset or a load runs it) leaves the selector hidden.
    h.tap("go_to_main_room");
    h.step(2);
    h.press("hold_to_reset");
    h.step(49);
    EXPECT_EQ(h.state().choice, 1);
    h.step();  // the 50th held frame: resets and re-enters main_r
    h.release();
    h.step();
    EXPECT_EQ(h.state().choice, 0);
    EXPECT_EQ(opacities(), (std::vector<double>{1, 1, 1}));
}

TEST_F(Picker, AHiddenSelectorAfterAResetSelectsAgainAndStaysHidden) {
    h.tap("choice_1_o");
    h.step(2);
    // What a preset's or a load's reset leaves: no track, the selector still hidden.
    h.state().choice = 0;
    h.tap("snd5_o");
    h.step();
    EXPECT_EQ(h.state().sndd1, 2) << "only a preview";
    h.step(5);
    h.tap("choice_1_o");
    h.step(2);
    EXPECT_EQ(h.state().choice, 1);
    EXPECT_EQ(opacities(), (std::vector<double>{0, 1, 1}));
}

TEST_F(Picker, TrackLabelsFollowTheAssignmentOnBothScreensWithHashAsALineBreak) {
    h.tap("choice_3_o");
    h.step(2);
    h.tap("snd38_o");  // kick1
    h.step();
    EXPECT_EQ(h.text_at(3700, 112), "kick1");
    h.state().snddb3 = "hand#made";
    h.step();
    EXPECT_EQ(h.text_at(3700, 112), "hand\nmade");
    h.tap("go_to_main_room");
    h.step(2);
    const Element& obj41 = h.el("obj41");
    EXPECT_EQ(h.text_at(obj41.x, obj41.y - 10), "hand\nmade");
}

TEST_F(Picker, ALabelOfAnyLengthFromAFileOrALinkStaysOnItsTagAndItsSelector) {
    // A slot file or a shared code may hold a label of hundreds of bytes and many lines.
    struct Case {
        const char* what;
        std::string label;
        std::vector<bool> cut;  // the lines shown, whether each ends with an ellipsis
    };
    const std::string wide(200, 'W');
    const std::vector<Case> cases = {
        {"one wide line", wide, {true}},
        {"two lines, the second wide", "kick#" + wide, {false, true}},
        {"more lines than two", "a#b#c#d", {false, true}},
        {"two short lines", "hand#made", {false, false}},
    };
    struct Place {
        const char* where;
        double x, y, width;
        Font font;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        h.state().snddb3 = c.label;
        h.step();
        const Place selector{"selector", 3700, 112, layout::kSelectorLabelW, Font::f0};
        const std::string on_selector = h.text_at(selector.x, selector.y);
        h.tap("go_to_main_room");
        h.step(2);
        const Element& obj41 = h.el("obj41");
        const Place tag{"tag", obj41.x, obj41.y - 10, layout::kTrackLabelW, Font::f1};
        const std::string on_tag = h.text_at(tag.x, tag.y);
        h.tap("go_to_snd_room");
        h.step(2);
        for (const auto& [place, shown] : {std::pair{selector, on_selector}, std::pair{tag, on_tag}}) {
            SCOPED_TRACE(place.where);
            std::vector<bool> cut;
            std::istringstream lines(shown);
            for (std::string line; std::getline(lines, line);) {
                EXPECT_LE(text_width(place.font, line), place.width) << line;
                cut.push_back(line.size() >= 3 && line.compare(line.size() - 3, 3, "\xE2\x80\xA6") == 0);
            }
            EXPECT_EQ(cut, c.cut) << shown;
        }
    }
}

TEST(PickerLayout, EveryRowHasOneButtonAndFamiliesStandTogether) {
    const auto& order = picker_order();
    std::vector<int> seen(kSoundCount, 0);
    for (int row : order) ++seen[static_cast<size_t>(row)];
    EXPECT_EQ(seen, std::vector<int>(kSoundCount, 1));
    // Each family is one run of buttons.
    std::vector<int> runs(kFamilyCount, 0);
    for (size_t p = 0; p < order.size(); ++p) {
        const auto f = family_of(kSoundTable[static_cast<size_t>(order[p])].label);
        if (p == 0 || family_of(kSoundTable[static_cast<size_t>(order[p - 1])].label) != f) ++runs[static_cast<size_t>(f)];
    }
    EXPECT_EQ(runs, std::vector<int>(kFamilyCount, 1));
}

}  // namespace
}  // namespace sb::test
