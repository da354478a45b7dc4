// Scripts, the command line and the trace: the contract of headless runs.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "app/headless_run.hpp"
#include "app/trace.hpp"
#include "app/cli.hpp"
#include "platform/file_storage.hpp"
#include "platform/headless/script.hpp"
#include "support/harness.hpp"

namespace sb {
namespace {

TEST(Script, ParsesEveryVerbAndKeepsPromptTextExactly) {
    Script s;
    std::string err;
    ASSERT_TRUE(parse_script("# a comment\n\n60 tap obj3\n10 press 100.5 200\n11 move 0 0\n12 release\n"
                             "70 hold hold_to_reset 50\n80 prompt  two spaces \n81 prompt\n82 prompt-cancel\r\n",
                             "s.txt", s, err))
        << err;
    ASSERT_EQ(s.events.size(), 8u);
    EXPECT_EQ(s.events[0].frame, 10);  // sorted by frame
    EXPECT_EQ(s.events[0].x, 100.5);
    EXPECT_EQ(s.events[3].kind, "obj3");
    EXPECT_EQ(s.events[3].line, 3);
    EXPECT_EQ(s.events[4].k, 50);
    EXPECT_EQ(s.events[5].text, " two spaces ");
    EXPECT_EQ(s.events[6].text, "");
    EXPECT_EQ(s.last_frame(), 120);  // the hold's release
}

TEST(Script, AnErrorNamesItsLine) {
    struct Case { const char* text; const char* where; };
    for (const Case& c : {Case{"10 tap obj1\nx tap obj1\n", "s.txt:2:"}, Case{"5 jump 1 2\n", "s.txt:1:"},
                          Case{"\n\n3 press 1\n", "s.txt:3:"}, Case{"1 hold obj1 0\n", "s.txt:1:"},
                          Case{"-1 release\n", "s.txt:1:"}, Case{"7\n", "s.txt:1:"}, Case{"1 press 1 nan\n", "s.txt:1:"}}) {
        Script s;
        std::string err;
        EXPECT_FALSE(parse_script(c.text, "s.txt", s, err)) << c.text;
        EXPECT_EQ(err.rfind(c.where, 0), 0u) << err;
    }
}

// Frames and holds are bounded well below where frame arithmetic could overflow; a
// byte-order mark is no part of the first line; a bad line is quoted short.
TEST(Script, FaultsOfHandWrittenScripts) {
    struct Case {
        std::string text;
        bool ok;
        const char* says;
    };
    const std::string day = std::to_string(kMaxScriptFrames);
    const std::vector<Case> cases = {
        {"9223372036854775807 tap obj1\n", false, "s.txt:1: a frame number goes up to"},
        {"9223372036854775806 release\n", false, "s.txt:1: a frame number goes up to"},
        {"60 hold obj1 9223372036854775807\n", false, "s.txt:1: hold takes an element kind and a number of frames"},
        {day + " release\n", true, ""},
        {"60 hold obj1 " + day + "\n", true, ""},
        {"\xEF\xBB\xBF" "60 tap obj1\n", true, ""},
        {"60 " + std::string(1 << 20, 'x') + "\n", false, "(1048576 bytes)"},
    };
    for (const Case& c : cases) {
        Script s;
        std::string err;
        EXPECT_EQ(parse_script(c.text, "s.txt", s, err), c.ok) << c.text.substr(0, 60);
        if (!c.ok) {
            EXPECT_NE(err.find(c.says), std::string::npos) << err.substr(0, 200);
            EXPECT_LT(err.size(), 200u) << "a bad line is not echoed whole";
        }
    }
}

TEST(Script, ArbitraryBytesNeverCrashTheParser) {
    std::mt19937 rng(7);
    const char* tokens[] = {"0", "12", "-3", "99999999999999999999", "tap", "hold", "press", "move", "release",
                            "prompt", "prompt-cancel", "obj1", "1e308", "nan", "#", " ", "\t", "\r", "\n", "\xff"};
    for (int i = 0; i < 3000; ++i) {
        std::string text;
        const int n = static_cast<int>(rng() % 12);
        for (int k = 0; k < n; ++k) {
            if (rng() % 5 == 0) text += static_cast<char>(rng() % 256);
            else text += tokens[rng() % std::size(tokens)];
            if (rng() % 2) text += ' ';
        }
        Script s;
        std::string err;
        if (!parse_script(text, "f", s, err)) {
            EXPECT_EQ(err.rfind("f:", 0), 0u);
        }
    }
}

struct Run : ::testing::Test {
    test::TempDir dir;
    std::string path(const std::string& n) { return dir.path() + "/" + n; }
    int run(const std::string& script, long long frames, std::string& err_out) {
        std::ofstream(path("s.txt")) << script;
        HeadlessOptions o;
        o.script = path("s.txt");
        o.trace = path("t.jsonl");
        o.frames = frames;
        FileStorage st(path("data"));
        std::ostringstream err;
        const int rc = run_headless(o, st, nullptr, err);
        err_out = err.str();
        return rc;
    }
    std::vector<std::string> lines() {
        std::ifstream in(path("t.jsonl"));
        std::vector<std::string> out;
        for (std::string l; std::getline(in, l);) out.push_back(l);
        return out;
    }
};

TEST_F(Run, ATapOnAnElementOffTheShownScreenIsAnErrorWithItsLine) {
    std::string err;
    EXPECT_EQ(run("10 tap obj1\n", -1, err), 1) << "obj1 is not there before main_r";
    EXPECT_NE(err.find("s.txt:1:"), std::string::npos) << err;
    EXPECT_EQ(run("60 tap obj1\n61 tap no_such_kind\n", -1, err), 1);
    EXPECT_NE(err.find("s.txt:2:"), std::string::npos) << err;
}

TEST_F(Run, AScriptThatIsNoRegularFileCannotBeRead) {
    std::filesystem::create_directory(path("dir"));
    Script s;
    std::ostringstream err;
    EXPECT_FALSE(load_run_script(path("dir"), s, err));
    EXPECT_NE(err.str().find("cannot read the script (a directory)"), std::string::npos) << err.str();
    HeadlessOptions o;
    o.script = path("dir");
    FileStorage st(path("data"));
    EXPECT_EQ(run_headless(o, st, nullptr, err), 2);
}

TEST_F(Run, ATapOnAPartlyShownElementAimsAtItsShownPart) {
    // obj41 nudged to -32: its box is -88..24, the centre of the whole box off the screen.
    std::string err;
    ASSERT_EQ(run("52 tap go_left_o\n54 tap obj41\n56 tap obj41\n58 tap obj41\n60 tap obj41\n"
                  "62 tap obj41\n64 tap obj41\n66 tap go_left_o\n68 tap obj41\n",
                  72, err),
              0)
        << err;
    EXPECT_NE(lines().back().find("\"r41\": 1"), std::string::npos) << "the tap at 68 switched it on";
}

TEST_F(Run, RunsUntilOneFrameAfterTheLastEventAndTracesEveryFrame) {
    std::string err;
    ASSERT_EQ(run("60 tap obj1\n", -1, err), 0) << err;
    const auto l = lines();
    ASSERT_EQ(l.size(), 63u);  // frames 0..62: the release at 61, one frame after it
    for (const char* key : {"\"frame\": 62", "\"world\": \"main_r\"", "\"frame_rate\": 30", "\"camera_x\": 0",
                            "\"plays\": [", "\"state\": {\"r1\": 1", "\"elements\": [", "\"texts\": [",
                            "\"platform\": [", "\"kind\": \"obj1\"", "\"box\": [8, ", "\"vars\": {\"reset\": 50}",
                            "\"save10\": "})
        EXPECT_NE(l.back().find(key), std::string::npos) << key;
    EXPECT_NE(l[49].find("\"world\": \"main_r\""), std::string::npos) << "the switch frame shows the new world";
    EXPECT_NE(l[48].find("\"world\": \"room0\""), std::string::npos);
}

TEST(CommandLine, ParsesTheContractAndRejectsTheRest) {
    CommandLine cl;
    std::string err;
    ASSERT_TRUE(parse_command_line({"--headless", "--frames", "400", "--script", "a.txt", "--trace", "t.jsonl",
                                    "--data", "d", "--screenshot", "60:a.png", "--screenshot", "61:b.png"},
                                   cl, err))
        << err;
    EXPECT_TRUE(cl.headless);
    EXPECT_EQ(cl.run.frames, 400);
    EXPECT_EQ(cl.data, "d");
    ASSERT_EQ(cl.run.screenshots.size(), 2u);
    EXPECT_EQ(cl.run.screenshots[1].first, 61);
    CommandLine ex;
    ASSERT_TRUE(parse_command_line({"export", "o.wav", "--loops", "3", "--tempo", "10", "--data", "d"}, ex, err)) << err;
    EXPECT_TRUE(ex.export_wav);
    EXPECT_EQ(ex.exp.out, "o.wav");
    EXPECT_EQ(ex.exp.loops, 3);
    EXPECT_EQ(ex.exp.tempo, 10);
    EXPECT_EQ(ex.data, "d");
    for (std::vector<std::string> bad : {std::vector<std::string>{"export"}, {"export", "o.wav", "--tempo", "11"},
                                         {"export", "o.wav", "--loops", "2", "--seconds", "1"},
                                         {"export", "o.wav", "--loops"}, {"export", "o.wav", "--slot"}}) {
        CommandLine c2;
        EXPECT_FALSE(parse_command_line(bad, c2, err)) << bad.back();
    }
    for (std::vector<std::string> bad : {std::vector<std::string>{"--frames"}, {"--headless", "--frames", "-3"},
                                         {"--bogus"}, {"--headless", "--screenshot", "x.png"},
                                         {"--headless", "--screenshot", "1:"},
                                         // A run never writes over its own script.
                                         {"--headless", "--script", "mine.txt", "--trace", "mine.txt"},
                                         {"--headless", "--script", "mine.txt", "--trace", "./mine.txt"},
                                         {"--script", "mine.txt", "--trace", "mine.txt"},
                                         {"--headless", "--script", "s.txt", "--screenshot", "1:s.txt"}}) {
        CommandLine c2;
        EXPECT_FALSE(parse_command_line(bad, c2, err)) << bad.back();
    }
}

}  // namespace
}  // namespace sb
