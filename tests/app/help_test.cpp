// The help text names every element a script can reach, on the screen it stands on, and
// nothing that does not exist.
#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <sstream>

#include "app/cli.hpp"
#include "app/help.hpp"
#include "support/harness.hpp"

namespace sb::test {
namespace {

// kind -> screen ("sequencer", "sounds", "saves"), as the help lists them; "a1 ... a3"
// stands for a1, a2, a3.
std::map<std::string, std::string> listed() {
    // Only the part from "Element kinds" up to "Files:" is read, so options and paths elsewhere
    // are not taken for kinds. Without the first marker substr throws.
    const std::string text = help_text("/data");
    const size_t from = text.find("Element kinds"), to = text.find("\nFiles:");
    std::istringstream in(text.substr(from, to - from));
    std::map<std::string, std::string> out;
    std::string screen;
    // The whole word has to match: at least two lower-case letters or underscores ending in a
    // letter, or a name ending in digits with an optional _o. Capitals and single letters are
    // passed over.
    const std::regex kind(R"([a-z][a-z_]*[a-z]|[a-z][a-z_]*\d+(_o)?)");
    const std::regex numbered(R"(([a-z][a-z_]*?)(\d+)((_o)?))");
    std::vector<std::string> words;
    for (std::string line; std::getline(in, line);) {
        const std::smatch head = [&] {
            std::smatch m;
            std::regex_search(line, m, std::regex(R"(^  (sequencer|sounds|saves):)"));
            return m;
        }();
        if (!head.empty()) screen = head[1];
        if (screen.empty()) continue;  // the section's own title
        // Only a heading line is cut after its colon; a continuation line is kept whole and
        // belongs to the screen of the last heading.
        std::string body = line.substr(line.find(':') == std::string::npos || head.empty() ? 0 : line.find(':') + 1);
        body = std::regex_replace(body, std::regex(R"(\([^)]*\))"), " ");  // the remarks
        std::istringstream ws(body);
        // prev starts afresh on each line while words carries on, so a range may begin on an
        // earlier line, but its dots and its last name must share one.
        std::string prev;
        for (std::string w; ws >> w;) {
            if (!w.empty() && w.back() == ',') w.pop_back();
            std::smatch m;
            if (w == "...") {
                prev = "...";
                continue;
            }
            if (!std::regex_match(w, m, kind)) continue;
            std::smatch a, b;
            // Both ends of a range are stored as ordinary words, so only the gap is filled here:
            // "a1 ... a4" adds a2 and a3. The suffix comes from the first name, so "a1_o ... a3_o"
            // adds a2_o.
            if (prev == "..." && !words.empty() && std::regex_match(words.back(), a, numbered) &&
                std::regex_match(w, b, numbered))
                for (int n = std::stoi(a[2]) + 1; n < std::stoi(b[2]); ++n)
                    out[a[1].str() + std::to_string(n) + a[3].str()] = screen;
            out[w] = screen;
            words.push_back(w);
            prev = w;
        }
    }
    return out;
}

TEST(Help, EveryElementAScriptCanReachIsListedOnItsScreen) {
    const auto kinds = listed();
    ASSERT_GT(kinds.size(), 100u);
    Harness h;
    h.to_main();
    // These kinds never reach seen, so the last loop would also fail if the help listed one of
    // them.
    const std::set<std::string> scenery = {"seq_bg", "bg", "bg_load_o", "player_o", "object36"};
    std::set<std::string> seen;
    for (const auto& e : h.world().elements()) {
        const Box b = h.world().box(*e);
        if (b.right <= b.left || scenery.count(e->kind())) continue;
        // The left edge decides, and view 2 is tried first because a box past it is past view 1 as
        // well.
        const std::string screen = b.left >= h.world().view(2) ? "saves" : b.left >= h.world().view(1) ? "sounds" : "sequencer";
        seen.insert(e->kind());
        auto it = kinds.find(e->kind());
        // ASSERT is needed, as going on would dereference end(). It also ends the test at the
        // first missing kind, before the reverse check below.
        ASSERT_NE(it, kinds.end()) << e->kind() << " is not in the help text";
        EXPECT_EQ(it->second, screen) << e->kind();
    }
    for (const auto& [kind, screen] : kinds) EXPECT_TRUE(seen.count(kind)) << kind << " is listed but does not exist";
}

TEST(Help, TheVersionAndTheDataDirectoryAreNamed) {
    const std::string text = help_text("/home/someone/.local/share/stepbeat/stepbeat");
    // rfind from position 0 can match only at the start, so this is a prefix test; the newline
    // keeps anything from following the version on that line.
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
    // The newline and two spaces in front tie each option to the start of a line, so a mention
    // inside another option's description does not count.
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
    // Help must parse with no output file named, in either spelling, and after other options. Both
    // flags have to be set, since help alone would not tell export's text from the general one.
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
