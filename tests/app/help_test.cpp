// The help lists the element kinds a script can reach from the world itself: each names
// the screens it stands on. These check that what each names is where it stands, that
// nothing reachable is left out, and how the list reads.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "app/cli.hpp"
#include "app/help.hpp"
#include "model/screens.hpp"
#include "shell/layout.hpp"
#include "support/harness.hpp"

namespace sb::test {
namespace {

// The screen whose view an element's touch area lies in.
unsigned screen_of(World& w, const Box& b) {
    return b.left >= w.view(2) ? screens::kSaves : b.left >= w.view(1) ? screens::kSounds : screens::kSequencer;
}

// Every element of the running world with a touch area is listed on the screen it stands
// on, but the scenery; undo_o, which shows only after a replacement, on both its screens.
TEST(Help, EveryElementAScriptCanReachIsListedOnTheScreenItStandsOn) {
    Harness h;
    h.to_main();
    std::map<std::string, unsigned> listed;
    for (const ListedKind& k : listed_kinds(h.app->context())) listed[k.kind] = k.screens;
    ASSERT_GT(listed.size(), 100u);
    const std::set<std::string> scenery = {"seq_bg", "bg", "bg_load_o", "player_o", "object36",
                                           "fade_in_1", "fade_in_2", "fade_in_3"};
    std::set<std::string> stood;
    const auto check = [&] {
        for (const auto& e : h.world().elements()) {
            const Box b = h.world().box(*e);
            if (b.right <= b.left) continue;
            if (scenery.count(e->kind())) {
                EXPECT_FALSE(listed.count(e->kind())) << e->kind() << " is scenery";
                continue;
            }
            auto it = listed.find(e->kind());
            ASSERT_NE(it, listed.end()) << e->kind() << " is not in the help";
            EXPECT_TRUE(it->second & screen_of(h.world(), b)) << e->kind();
            stood.insert(e->kind());
        }
    };
    check();
    h.tap("rock_o");  // a preset replaces the rhythm: UNDO shows, on the sequencer
    h.step(2);
    check();
    h.tap("goto_training_o");  // and on the saves screen
    h.step(2);
    check();
    EXPECT_TRUE(stood.count("undo_o"));
    for (const auto& [kind, screen] : listed) EXPECT_TRUE(stood.count(kind)) << kind << " never stood on its screen";
}

TEST(Help, TheKindsReadByScreenWithRunsShortenedAndRemarksAfterThem) {
    const std::string text = help_text("/data");
    for (const char* part : {"\n  sequencer:  stop_play_o (play / pause), hold_to_reset, end_plus (shorter),",
                             "obj1 ... obj10 (track 1)", "obj21 ... obj30 (track 2)", "go_left_o, go_right_o (nudge)",
                             "spd_minus, spd_plus (tempo)", "\n  sounds:     go_to_main_room (back), choice_1_o ... choice_3_o (tracks), snd1_o ... snd50_o,",
                             "save1_o ... save10_o (hold to save, tap to load), promo_1_o,",
                             "\n  sequencer and saves: undo_o (UNDO,"})
        EXPECT_NE(text.find(part), std::string::npos) << part << "\nin\n" << text;
    for (const std::string line : {"obj2,", "snd2_o", "save2_o"}) EXPECT_EQ(text.find(line), std::string::npos) << line;
    // The list's lines fit in 100 columns.
    const std::string list = text.substr(text.find("Element kinds"), text.find("\nFiles:") - text.find("Element kinds"));
    for (size_t from = 0, to; (to = list.find('\n', from)) != std::string::npos; from = to + 1)
        EXPECT_LE(to - from, 100u) << list.substr(from, to - from);
}

TEST(Help, TheVersionAndTheDataDirectoryAreNamed) {
    const std::string text = help_text("/home/someone/.local/share/stepbeat/stepbeat");
    EXPECT_EQ(version_text().rfind(std::string("stepbeat ") + kVersion + "\n", 0), 0u);
    EXPECT_NE(text.find("/home/someone/.local/share/stepbeat/stepbeat"), std::string::npos);
    EXPECT_NE(text.find("sounds/ in the data directory"), std::string::npos);
}

// help2man makes the manual page from --help and --version: it needs a "Usage:" line
// first, option lines that start with two spaces and a dash, and the licence in
// --version's lines after the first.
TEST(Help, IsInTheFormHelp2manReads) {
    const std::string text = help_text("/data");
    EXPECT_EQ(text.rfind("Usage: stepbeat ", 0), 0u) << text.substr(0, 80);
    for (const char* option : {"--script FILE", "--data DIR", "--frames N", "--trace FILE", "--size WxH", "--seconds S",
                               "--stats", "--screenshot F:PNG", "-h, --help", "--version", "--preset NAME",
                               "--slot N", "--file PATH", "--loops N", "--tempo LEVEL", "--seamless"})
        EXPECT_NE(text.find(std::string("\n  ") + option + " "), std::string::npos) << option;
    EXPECT_NE(text.find("\nOptions:\n"), std::string::npos);
    EXPECT_NE(text.find(kSizeRange), std::string::npos) << "the bound of --size is said";
    for (const std::string& line : {text, export_help_text("/data")}) EXPECT_EQ(line.find('\t'), std::string::npos);

    const std::string version = version_text();
    EXPECT_EQ(version.rfind(std::string("stepbeat ") + kVersion + "\n", 0), 0u);
    EXPECT_NE(version.find("\nCopyright (C) "), std::string::npos);
    EXPECT_NE(version.find("the stepbeat developers"), std::string::npos);
    EXPECT_NE(version.find("\nLicense: MIT"), std::string::npos);
}

TEST(Help, ExportHasItsOwnHelp) {
    const std::string text = export_help_text("/some/data");
    EXPECT_EQ(text.rfind("Usage: stepbeat export OUT", 0), 0u);
    for (const char* option : {"--preset NAME", "--loops N", "--seconds S", "--seamless", "--data DIR"})
        EXPECT_NE(text.find(option), std::string::npos) << option;
    EXPECT_NE(text.find("/some/data"), std::string::npos);
    EXPECT_EQ(text.find("--screenshot"), std::string::npos) << "only what export takes";
    CommandLine cl;
    std::string err;
    for (std::vector<std::string> args : {std::vector<std::string>{"export", "--help"}, {"export", "-h"},
                                          {"export", "o.wav", "--loops", "2", "--help"}}) {
        CommandLine c;
        ASSERT_TRUE(parse_command_line(args, c, err)) << err;
        EXPECT_TRUE(c.help && c.export_wav);
    }
}

TEST(Help, WithNoDataDirectorySaysWhy) {
    EXPECT_NE(help_text("").find("(none: HOME is not set, nor an absolute XDG_DATA_HOME)"), std::string::npos);
}

}  // namespace
}  // namespace sb::test
