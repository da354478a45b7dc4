// UNDO after each action that replaces the rhythm whole, the share button's link, and a
// rhythm opened from a link, on the real app.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>

#include "saves/places.hpp"
#include "model/step_ids.hpp"
#include "platform/links.hpp"
#include "platform/text_metrics.hpp"
#include "saves/beat_code.hpp"
#include "saves/rhythm_tools.hpp"
#include "saves/slot_file.hpp"
#include "support/harness.hpp"
#include "rhythm_values.hpp"

namespace sb {
namespace {

using test::Harness;
using test::rhythm_of;

bool undo_shown(Harness& h) { return !h.el("undo_o").image.empty(); }

// A rhythm of the user's own: steps by taps, one nudged, a shorter loop, a faster tempo.
void make_own_rhythm(Harness& h) {
    for (const char* kind : {"obj2", "obj5", "obj23", "obj47"}) {
        h.tap(kind);
        h.step(2);
    }
    h.tap("go_right_o");
    h.step(2);
    h.tap("obj5");
    h.step(2);
    h.tap("go_right_o");
    h.step(2);
    for (const char* kind : {"end_plus", "end_plus", "spd_plus", "spd_plus"}) {
        h.tap(kind);
        h.step(2);
    }
    h.step(6);  // the flashes and readout timers run out
}

void go_to_saves(Harness& h) {
    h.tap("goto_training_o");
    h.step(2);
    ASSERT_EQ(h.world().camera_x, layout::kSavesScreenX);
}

struct Replacement {
    const char* what;
    void (*act)(Harness& h);
};

const Replacement kReplacements[] = {
    {"hold to reset",
     [](Harness& h) {
         h.press("hold_to_reset");
         h.step(50);
         h.release();
         h.step();
     }},
    {"a preset",
     [](Harness& h) {
         h.tap("zafa");
         h.step(4);
     }},
    {"a slot's load",
     [](Harness& h) {
         std::ofstream(h.dir.path() + "/data/" + slot_file_name(3), std::ios::binary)
             << "[SAVE]\n103=mine\n1=1\n10=1\n51=640\n52=7\n55=drum6\n59=20\n";
         go_to_saves(h);
         h.tap("save3_o");
         h.step(3);
     }},
};

TEST(Undo, EachReplacementCanBeUndoneExactlyWhileTheLoopPlaysOn) {
    for (const Replacement& r : kReplacements) {
        SCOPED_TRACE(r.what);
        Harness h;
        h.to_main();
        h.step();
        make_own_rhythm(h);
        const auto before = rhythm_of(h, true);
        EXPECT_FALSE(undo_shown(h));
        r.act(h);
        const double adverts = h.park_adverts();
        ASSERT_NE(rhythm_of(h, true), before) << "the action replaced nothing";
        ASSERT_TRUE(undo_shown(h));
        const double player_x = h.el("player_o").x;
        h.tap("undo_o");
        h.step();
        EXPECT_EQ(rhythm_of(h, true), before);
        EXPECT_FALSE(undo_shown(h));
        EXPECT_EQ(h.state().adverts, adverts) << "UNDO counts no tap";
        h.step(2);
        EXPECT_NE(h.el("player_o").x, player_x) << "the loop goes on";
    }
}

TEST(Undo, ARhythmOpenedFromALinkCanBeUndone) {
    Harness source;
    source.to_main();
    source.tap("rock_o");
    source.step(4);
    const std::string code = encode_beat(source.state(), source.world());

    Harness h;
    h.app->history().opened = beat_link("https://example.org/stepbeat/", code);
    h.to_main();
    h.step(3);
    EXPECT_EQ(encode_beat(h.state(), h.world()), code) << "the link's rhythm is on the grid";
    EXPECT_EQ(h.el("obj1").image, "sprt1");
    ASSERT_TRUE(undo_shown(h));
    h.tap("undo_o");
    h.step();
    Harness fresh;
    fresh.to_main();
    fresh.step(4);
    EXPECT_EQ(rhythm_of(h, true), rhythm_of(fresh, true)) << "back to the rhythm the app starts with";
}

TEST(Undo, ShowsForFiveSecondsOfTheTempoOnlyOnTheScreenOfTheActionAndCoversNoControl) {
    // The presets run at tempos of their own.
    std::set<double> rates;
    for (const char* preset : {"choby_o", "rock_o", "house_o", "balady_o", "zafa"}) {
        Harness h;
        h.to_main();
        h.tap(preset);
        h.step(4);  // the preset's last stage sets its tempo
        const double rate = h.state().frame_rate;
        rates.insert(rate);
        ASSERT_TRUE(undo_shown(h)) << preset;
        int frames = 4;
        while (undo_shown(h) && frames < 1000) h.step(), ++frames;
        EXPECT_NEAR(frames, 5 * rate, 2) << preset << " at " << rate << " fps";
        EXPECT_FALSE(h.app->history().can_undo());
    }
    EXPECT_GE(rates.size(), 2u);
    // Where it stands, nothing else takes a touch: on the sequencer and on the saves screen.
    Harness h;
    h.to_main();
    h.tap("rock_o");
    h.step(4);
    for (bool saves : {false, true}) {
        if (saves) {
            go_to_saves(h);
            h.step(10);  // the fade overlay is gone
        }
        const Element& undo = h.el("undo_o");
        ASSERT_FALSE(undo.image.empty());
        const Box u = h.world().box(undo);
        EXPECT_GE(u.left, h.world().camera_x);
        EXPECT_LE(u.right, h.world().camera_x + 1280);
        EXPECT_LE(u.bottom, layout::kBanner.y) << "the banner's strip stays free";
        for (const auto& e : h.world().elements()) {
            if (e.get() == &undo || e->kind() == "seq_bg" || e->kind() == "bg" || e->kind() == "bg_load_o") continue;
            const Box b = h.world().box(*e);
            if (b.right <= b.left) continue;
            const bool overlaps = b.left < u.right && u.left < b.right && b.top < u.bottom && u.top < b.bottom;
            EXPECT_FALSE(overlaps) << "UNDO covers " << e->kind();
        }
    }
    // The sound screen has no UNDO: nothing there replaces the rhythm.
    h.tap("go_to_main_o");
    h.step(2);
    h.tap("go_to_snd_room");
    h.step(2);
    EXPECT_FALSE(undo_shown(h));
}

TEST(Share, TheLinkOfTheRhythmGoesToThePlatformAndTheButtonSaysSo) {
    Harness h;
    h.to_main();
    h.tap("balady_o");
    h.step(4);
    go_to_saves(h);
    const double adverts = h.park_adverts();
    h.tap("share_o");
    h.step();
    const std::string code = encode_beat(h.state(), h.world());
    const std::string link = default_settings().page_address + "#beat=" + code;
    EXPECT_EQ(h.last_calls, std::vector<std::string>{"share " + link});
    EXPECT_EQ(h.text_at(h.el("share_o").x, h.el("share_o").y - font_em(Font::f0) / 2 - 3), "Link copied");
    EXPECT_EQ(h.state().adverts, adverts);
    BeatCode decoded;
    std::string why;
    EXPECT_TRUE(decode_beat(link, decoded, why)) << why;
    h.step(static_cast<int>(3 * h.state().frame_rate) + 1);
    EXPECT_EQ(h.el("share_o").image, "btn_share");
}

// Whatever became of the link on whichever host, the button says it whole: none of its
// texts is shortened to the button's width.
TEST(Share, EveryTextOfTheButtonFitsItWhole) {
    for (const char* said : {share_said::kCopied, share_said::kSheet, share_said::kNotCopied}) {
        EXPECT_LE(text_width(Font::f0, said), layout::kSaidW) << said;
        EXPECT_EQ(fit_line(Font::f0, said, layout::kSaidW), said);
    }
}

// What became of an export over the file's name, or what failed over why, each line
// within the button: the desktop's folder, the page's download and share, the failures.
TEST(Export, TheButtonSaysWhatHappenedOnLinesThatFitIt) {
    struct Case {
        std::string said, file, head, rest;
    };
    const std::vector<Case> cases = {
        {"Saved to Music/stepbeat beat 1.wav", "Music/stepbeat beat 1.wav", "Saved to Music/", "stepbeat beat 1.wav"},
        {"Downloaded stepbeat beat 1.wav", "stepbeat beat 1.wav", "Downloaded", "stepbeat beat 1.wav"},
        {"Shared stepbeat beat 999.wav", "stepbeat beat 999.wav", "Shared", "stepbeat beat 999.wav"},
        {"Not exported: every name was taken", "", "Not exported:", "every name was taken"},
        {"Not exported: cannot write the file: No space left on device", "", "Not exported:", ""},
        {"Saved to a folder with a very long name indeed/stepbeat beat 1.wav",
         "a folder with a very long name indeed/stepbeat beat 1.wav", "", "stepbeat beat 1.wav"},
    };
    for (const Case& c : cases) {
        const ExportSaidLines lines = export_said_lines(c.said, c.file);
        if (!c.head.empty()) {
            EXPECT_EQ(lines.head, c.head) << c.said;
        }
        if (!c.rest.empty()) {
            EXPECT_EQ(lines.rest, c.rest) << c.said;
        }
        EXPECT_FALSE(lines.head.empty()) << c.said;
        EXPECT_LE(text_width(Font::f0, lines.head), layout::kSaidW) << c.said;
        EXPECT_LE(text_width(Font::small, lines.rest), layout::kSaidW) << c.said;
    }
    // On the button: here no exporter, and it says so on its two lines.
    Harness h;
    h.to_main();
    go_to_saves(h);
    h.tap("export_o");
    h.step();
    const Element& b = h.el("export_o");
    EXPECT_EQ(h.text_at(b.x, b.y - font_em(Font::f0) - 2), "Not exported:");
    EXPECT_EQ(h.text_at(b.x, b.y + 4), "not available here");
}

TEST(OpenLink, ABadLinkSaysWhyAndChangesNothing) {
    Harness fresh;
    fresh.to_main();
    fresh.step(4);
    for (const std::string& bad : {std::string("https://example.org/stepbeat/#beat=AQ8X"), std::string("#beat=???")}) {
        Harness h;
        h.app->history().opened = bad;
        h.to_main();
        h.step(4);
        EXPECT_EQ(rhythm_of(h, true), rhythm_of(fresh, true)) << bad;
        EXPECT_FALSE(undo_shown(h));
        const std::string said = h.text_at(layout::kHint.cx(), layout::kNoticeY);
        EXPECT_EQ(said.rfind("This link's rhythm cannot be opened: ", 0), 0u) << said;
    }
}

// Every kind of bad link: the reason's line under the grid fits its place and is never cut
// part way through a clause; a reason too long for it loses its parenthesis, whole.
TEST(OpenLink, TheReasonUnderTheGridIsWholeOrLosesOnlyItsParenthesis) {
    Harness fresh;
    fresh.to_main();
    std::string mistyped = encode_beat(fresh.state(), fresh.world());
    mistyped.back() = mistyped.back() == 'A' ? 'B' : 'A';
    const std::vector<std::string> bad{"???", "AAAA", "AQ8X", "fwAAAAAAAAAAAAAA", mistyped};
    std::set<std::string> reasons;
    for (const std::string& code : bad) {
        BeatCode decoded;
        std::string why;
        ASSERT_FALSE(decode_beat(code, decoded, why)) << code;
        reasons.insert(why);
        Harness h;
        h.app->history().opened = code;
        h.to_main();
        h.step(4);
        const std::string said = h.text_at(layout::kHint.cx(), layout::kNoticeY);
        const size_t nl = said.find('\n');
        ASSERT_NE(nl, std::string::npos) << said;
        const std::string line = said.substr(nl + 1);
        EXPECT_LE(text_width(Font::small, line), layout::kNoticeW) << line;
        EXPECT_TRUE(line == why || line == why.substr(0, why.find(" ("))) << code << ": \"" << line << "\" for \"" << why << "\"";
    }
    EXPECT_EQ(reasons.size(), bad.size()) << "each code is a reason of its own";
}

}  // namespace
}  // namespace sb
