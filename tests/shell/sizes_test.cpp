// sizes_test.cpp: every control a finger reaches and every text an eye reads, at a
// phone's size. On a 6.4-inch 2400 x 1080 phone held sideways the 720-unit world is
// 360 CSS px: a touch area of kMinTouch units is 7 mm, a text of kMinText units 12 CSS px.
// The real app is walked through every screen, with the controls that show only
// sometimes (UNDO after a preset, the slots' bubbles and notes, share's answer), and
// every touch area the trace gives and every text the canvas is asked to draw is
// measured; the pictures' own captions are measured from the table of images.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "platform/prompt.hpp"
#include "platform/text_metrics.hpp"
#include "shell/art.hpp"
#include "shell/layout.hpp"
#include "support/harness.hpp"

namespace sb::test {
namespace {

using layout::kMinText;
using layout::kMinTouch;

// Elements that are only a look: a press on them does nothing.
bool only_a_look(const std::string& kind) {
    static const std::set<std::string> looks = {"seq_bg", "bg", "bg_load_o", "player_o", "object36"};
    return looks.count(kind) || kind.rfind("fade_in_", 0) == 0;
}

struct Sizes : ::testing::Test {
    Harness h;
    std::set<std::string> measured;  // kinds whose touch area was measured
    int texts = 0;                   // texts measured

    void SetUp() override {
        h.to_main();
        h.park_adverts();
        h.step();
    }

    // Every control on the screen the camera shows, and every text of the last frame.
    void measure(const std::string& where) {
        const double cam = h.world().camera_x;
        for (const auto& e : h.world().elements()) {
            if (e->dead() || only_a_look(e->kind())) continue;
            const Box b = h.world().box(*e);
            if (!(b.right > b.left && b.bottom > b.top)) continue;  // no touch area now
            if (b.right <= cam || b.left >= cam + kScreenW) continue;  // another screen
            const double w = b.right - b.left, hgt = b.bottom - b.top;
            EXPECT_GE(std::min(w, hgt), kMinTouch)
                << where << ": " << e->kind() << " is " << w << " x " << hgt << " (image " << e->image << ")";
            measured.insert(e->kind());
        }
        for (const DrawnText& t : h.last_texts) {
            EXPECT_GE(font_em(t.style.font), kMinText) << where << ": \"" << t.text << "\" at " << t.x << ", " << t.y;
            ++texts;
        }
    }
};

TEST_F(Sizes, EveryControlAndEveryTextOnEveryScreenIsBigEnoughForAPhone) {
    measure("sequencer");
    // UNDO shows on the sequencer screen after a preset replaced the rhythm.
    h.tap("rock_o");
    h.step(2);
    ASSERT_EQ(h.el("undo_o").image, "btn_undo");
    measure("sequencer after a preset");
    // A nudge changes the hint under the grid.
    h.tap("go_left_o");
    h.step(2);
    measure("sequencer while nudging");

    h.tap("goto_training_o");
    h.step(12);
    ASSERT_EQ(h.el("undo_o").image, "btn_undo") << "UNDO is still up on the saves screen";
    measure("saves");
    h.tap("share_o");
    h.step(2);
    measure("saves after share");
    // A slot held: its bubble says what letting go does, through load, save and the prompt.
    h.press("save3_o");
    for (int held : {8, 35, 59}) {
        while (h.el("save3_o").vars()[0].second > 60 - held) h.step();
        measure("saves, slot 3 held " + std::to_string(held) + " frames");
    }
    h.release();
    h.step(2);
    // A tap on an empty slot: its note.
    h.tap("save8_o");
    h.step(2);
    measure("saves, a note on slot 8");

    h.tap("go_to_main_o");
    h.step(12);
    h.tap("go_to_snd_room");
    h.step(12);
    measure("sounds");

    for (const char* kind : {"stop_play_o", "hold_to_reset", "end_minus", "go_left_o", "spd_plus", "obj1", "choby_o",
                             "undo_o", "goto_training_o", "go_to_snd_room", "go_to_main_room", "choice_1_o", "snd1_o",
                             "go_to_main_o", "save1_o", "save10_o", "promo_1_o", "share_o"})
        EXPECT_TRUE(measured.count(kind)) << kind << " was never measured";
    EXPECT_GT(texts, 400);
}

// The desktop's own name prompt draws over the app: its two buttons a finger's size too.
TEST(SizesOfThePrompt, ItsButtonsAndItsFieldAreBigEnoughForAPhone) {
    using namespace prompt_panel;
    EXPECT_GE(std::min(kButtonW, kButtonH), kMinTouch);
    EXPECT_GE(kFieldH, kMinText + 16) << "a line of text with room round it";
    EXPECT_LE(kButtonY + kButtonH, kY + kH) << "the buttons stand on the card";
}

// Texts painted into pictures: every caption of every image the screens and the prompt
// show, at the readable size, and inside its picture at that size. The desktop's
// stand-in for an advertising network is left out: on a phone the network draws its
// own views.
TEST(SizesOfCaptions, EveryCaptionIsReadableAndFitsItsPicture) {
    int seen = 0;
    for (const art::ImageDef& d : art::image_defs()) {
        if (d.name == "ad_banner" || d.name == "ad_card") continue;
        for (const Caption& c : art::paint(d, 0.05).captions) {
            EXPECT_GE(c.size, kMinText) << d.name << ": \"" << c.text << "\"";
            const double w = text_width(c.font, c.text) * c.size / font_em(c.font);
            const double left = c.align == Align::centre ? c.x - w / 2 : c.x;
            EXPECT_GE(left, 0) << d.name << ": \"" << c.text << "\" is " << w << " wide";
            EXPECT_LE(left + w, d.info.w) << d.name << ": \"" << c.text << "\" is " << w << " wide";
            EXPECT_LE(c.y + c.size, d.info.h) << d.name << ": \"" << c.text << "\"";
            ++seen;
        }
    }
    EXPECT_GT(seen, 20);
}

}  // namespace
}  // namespace sb::test
