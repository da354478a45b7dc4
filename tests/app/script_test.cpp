// Scripts, the command line and the trace: the contract of headless runs.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <sstream>

#include <unistd.h>

#include "app/headless_run.hpp"
#include "app/paths.hpp"
#include "app/script_driver.hpp"
#include "app/trace.hpp"
#include "app/cli.hpp"
#include "platform/file_storage.hpp"
#include "platform/headless/script.hpp"
#include "platform/quote.hpp"
#include "support/harness.hpp"

namespace sb {
namespace {

// One script goes through each verb, out of frame order on purpose, so the sort, the source line
// kept with an event, and the text handling can be checked together. The trailing carriage return
// on the last line stands for a file with CRLF line ends and must not become part of the verb.
TEST(Script, ParsesEveryVerbAndKeepsPromptTextExactly) {
    Script s;
    std::string err;
    // ASSERT stops the test here on failure, because the indexed reads below would run past the
    // end of a short event list.
    ASSERT_TRUE(parse_script("# a comment\n\n60 tap obj3\n10 press 100.5 200\n11 move 0 0\n12 release\n"
                             "70 hold hold_to_reset 50\n80 prompt  two spaces \n81 prompt\n82 prompt-cancel\r\n",
                             "s.txt", s, err))
        << err;
    ASSERT_EQ(s.events.size(), 8u);
    EXPECT_EQ(s.events[0].frame, 10);  // sorted by frame
    EXPECT_EQ(s.events[0].x, 100.5);
    // The tap is written first but is due at frame 60, so it sorts behind the press, move and
    // release of frames 10, 11 and 12 and lands at index 3. Its line stays 3, since the comment
    // and the blank line before it are counted.
    EXPECT_EQ(s.events[3].kind, "obj3");
    EXPECT_EQ(s.events[3].line, 3);
    EXPECT_EQ(s.events[4].k, 50);
    // Only the single space after the verb separates it from the text; the second leading space
    // and the trailing one belong to the answer. A trimming parser would lose both.
    EXPECT_EQ(s.events[5].text, " two spaces ");
    EXPECT_EQ(s.events[6].text, "");
    // The last frame is not the frame of the last event: the hold starts at 70 and lasts 50
    // frames, so it ends at 120, later than the prompt-cancel at 82.
    EXPECT_EQ(s.last_frame(), 120);  // the hold's release
}

// Each script has one bad line, and the message has to begin with the script's name and that
// line's number. The third case puts two blank lines first to show that they count, and the first
// has a good line before the bad one.
TEST(Script, AnErrorNamesItsLine) {
    struct Case { const char* text; const char* where; };
    for (const Case& c : {Case{"10 tap obj1\nx tap obj1\n", "s.txt:2:"}, Case{"5 jump 1 2\n", "s.txt:1:"},
                          Case{"\n\n3 press 1\n", "s.txt:3:"}, Case{"1 hold obj1 0\n", "s.txt:1:"},
                          Case{"-1 release\n", "s.txt:1:"}, Case{"7\n", "s.txt:1:"}, Case{"1 press 1 nan\n", "s.txt:1:"}}) {
        Script s;
        std::string err;
        EXPECT_FALSE(parse_script(c.text, "s.txt", s, err)) << c.text;
        // Searching backwards from position 0 can only match at the very start, so this is a
        // starts-with check, not a search anywhere in the message.
        EXPECT_EQ(err.rfind(c.where, 0), 0u) << err;
    }
}

// Frames and holds are bounded well below where frame arithmetic could overflow; a
// byte-order mark is no part of the first line; a bad line is quoted short.
TEST(Script, FaultsOfHandWrittenScripts) {
    // A refused script needs the text in says somewhere in its message; for an accepted one the
    // field is not looked at.
    struct Case {
        std::string text;
        bool ok;
        const char* says;
    };
    // The bound itself is still accepted, both as a frame number and as a hold length, which pins
    // the limit as inclusive.
    const std::string day = std::to_string(kMaxScriptFrames);
    // The first number is the largest signed 64-bit value, so it reads as a number without
    // overflow and has to be turned down by the bound instead. The byte-order mark is a separate
    // literal because a hex escape takes in as many hex digits as follow, and the 6 of 60 would
    // join it.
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
        // The input is cut to 60 characters in the failure output, since one case is a megabyte
        // long.
        EXPECT_EQ(parse_script(c.text, "s.txt", s, err), c.ok) << c.text.substr(0, 60);
        if (!c.ok) {
            EXPECT_NE(err.find(c.says), std::string::npos) << err.substr(0, 200);
            EXPECT_LT(err.size(), 200u) << "a bad line is not echoed whole";
        }
    }
}

TEST(Script, ArbitraryBytesNeverCrashTheParser) {
    // A fixed seed, with plain remainders instead of library distributions, gives the same 3000
    // inputs on each run, so a failure can be repeated.
    std::mt19937 rng(7);
    const char* tokens[] = {"0", "12", "-3", "99999999999999999999", "tap", "hold", "press", "move", "release",
                            "prompt", "prompt-cancel", "obj1", "1e308", "nan", "#", " ", "\t", "\r", "\n", "\xff"};
    for (int i = 0; i < 3000; ++i) {
        std::string text;
        // From 0 to 11 pieces, so the empty script is among the inputs.
        const int n = static_cast<int>(rng() % 12);
        for (int k = 0; k < n; ++k) {
            // About one piece in five is a raw byte, possibly NUL; the rest are real tokens,
            // because purely random bytes would seldom get beyond the frame number at the start of
            // a line.
            if (rng() % 5 == 0) text += static_cast<char>(rng() % 256);
            else text += tokens[rng() % std::size(tokens)];
            if (rng() % 2) text += ' ';
        }
        Script s;
        std::string err;
        // Either outcome is fine for such input. What is checked is that parsing returns and that
        // a refusal starts with the script's name.
        if (!parse_script(text, "f", s, err)) {
            EXPECT_EQ(err.rfind("f:", 0), 0u);
        }
    }
}

// Fixture for whole headless runs: run() writes a script, plays it and leaves a trace, and lines()
// reads that trace back. The script, trace and data directory share one temporary directory per
// test, so a second run in the same test replaces the script and trace but works on the same data
// directory.
struct Run : ::testing::Test {
    test::TempDir dir;
    std::string path(const std::string& n) { return dir.path() + "/" + n; }
    // Returns the exit status of the run and puts its messages in err_out. With frames at -1 the
    // script decides how long the run is; a value of 0 or more is the exact number of frames.
    int run(const std::string& script, long long frames, std::string& err_out) {
        // The stream is a temporary, destroyed at the end of this statement. That flushes and
        // closes the file before run_headless opens it; a named stream could still hold the text
        // in its buffer.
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
    // The trace has one line per frame starting at frame 0, so the index in the result is the
    // frame number. Call it after run().
    std::vector<std::string> lines() {
        std::ifstream in(path("t.jsonl"));
        std::vector<std::string> out;
        for (std::string l; std::getline(in, l);) out.push_back(l);
        return out;
    }
};

TEST_F(Run, ATapOnAnElementOffTheShownScreenIsAnErrorWithItsLine) {
    std::string err;
    // The world becomes main_r at frame 49, so a tap at frame 10 finds no such element. The run
    // fails with 1 when the tap comes due, though the script itself parses.
    EXPECT_EQ(run("10 tap obj1\n", -1, err), 1) << "obj1 is not there before main_r";
    EXPECT_NE(err.find("s.txt:1:"), std::string::npos) << err;
    EXPECT_EQ(run("60 tap obj1\n61 tap no_such_kind\n", -1, err), 1);
    EXPECT_NE(err.find("s.txt:2:"), std::string::npos) << err;
}

TEST_F(Run, AScriptThatIsNoRegularFileCannotBeRead) {
    std::filesystem::create_directory(path("dir"));
    Script s;
    std::ostringstream err;
    // A directory can often be opened like a file and only fails when read, so the message has to
    // say what it is.
    EXPECT_FALSE(load_run_script(path("dir"), s, err));
    EXPECT_NE(err.str().find("cannot read the script (a directory)"), std::string::npos) << err.str();
    HeadlessOptions o;
    o.script = path("dir");
    FileStorage st(path("data"));
    // A script that cannot be read gives 2, while one that fails during the run gives 1. Callers
    // can tell the two apart by the exit status.
    EXPECT_EQ(run_headless(o, st, nullptr, err), 2);
}

// The box of -88 to 24 has its centre at -32, where no pointer on the screen can reach. The part
// that shows runs from 0 to 24, and a tap has to land there. The six taps between the two on
// go_left_o do the nudging; the one after them is an ordinary tap. Events are two frames apart so
// that each press and its release are taken before the next press.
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
    // ASSERT guards the fixed indexes 48 and 49 below as well as checking the length.
    ASSERT_EQ(l.size(), 63u);  // frames 0..62: the release at 61, one frame after it
    // The last line is searched for pieces of text rather than parsed, so these strings also fix
    // the spacing after colons and the order inside a box.
    for (const char* key : {"\"frame\": 62", "\"world\": \"main_r\"", "\"frame_rate\": 30", "\"camera_x\": 0",
                            "\"plays\": [", "\"state\": {\"r1\": 1", "\"elements\": [", "\"texts\": [",
                            "\"platform\": [", "\"kind\": \"obj1\"", "\"box\": [8, ", "\"vars\": {\"reset\": 50}",
                            "\"save10\": "})
        EXPECT_NE(l.back().find(key), std::string::npos) << key;
    EXPECT_NE(l[49].find("\"world\": \"main_r\""), std::string::npos) << "the switch frame shows the new world";
    EXPECT_NE(l[48].find("\"world\": \"room0\""), std::string::npos);
}

// The app takes one button change a frame: four taps in four frames are taken in eight,
// and the run goes on until the last of them is, instead of ending with taps untaken.
// With --frames the run is as long as it says.
TEST_F(Run, RunsUntilTheAppHasTakenEveryEventAScriptGaveIt) {
    const std::string four = "52 tap obj1\n53 tap obj2\n54 tap obj3\n55 tap obj4\n";
    std::string err;
    // Each tap is a press and a release, so four taps make eight button changes, taken one a frame
    // from 52 to 59. One more frame, 60, ends the run, which makes 61 lines counting frame 0.
    ASSERT_EQ(run(four, -1, err), 0) << err;
    auto l = lines();
    ASSERT_EQ(l.size(), 61u);  // presses at 52, 54, 56, 58; the last release at 59, one frame after it
    for (const char* on : {"\"r1\": 1", "\"r2\": 1", "\"r3\": 1", "\"r4\": 1"})
        EXPECT_NE(l.back().find(on), std::string::npos) << on;
    // An explicit length wins over untaken events: 57 frames end at frame 56, before the fourth
    // press can be taken at 58. So r4 is still 0 although its tap was written for frame 55. The
    // run still counts as a success.
    ASSERT_EQ(run(four, 57, err), 0) << err;
    l = lines();
    ASSERT_EQ(l.size(), 57u);
    EXPECT_NE(l.back().find("\"r4\": 0"), std::string::npos);
}

// Covers the two forms of the command line, a run and an export, then lists of arguments that have
// to be refused. Only refusal is checked here; the wording is checked in the next test.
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
    // A screenshot is a pair with the frame first, and repeated options are kept in the order
    // given. This makes it an exception to the options that are refused when given twice.
    EXPECT_EQ(cl.run.screenshots[1].first, 61);
    CommandLine ex;
    ASSERT_TRUE(parse_command_line({"export", "o.wav", "--loops", "3", "--tempo", "10", "--data", "d"}, ex, err)) << err;
    EXPECT_TRUE(ex.export_wav);
    EXPECT_EQ(ex.exp.out, "o.wav");
    EXPECT_EQ(ex.exp.loops, 3);
    EXPECT_EQ(ex.exp.tempo, 10);
    EXPECT_EQ(ex.data, "d");
    // Refused in turn: an export with no output file, a tempo one above the top level of 10, a
    // length given both in loops and in seconds, and two options with their value left out.
    for (std::vector<std::string> bad : {std::vector<std::string>{"export"}, {"export", "o.wav", "--tempo", "11"},
                                         {"export", "o.wav", "--loops", "2", "--seconds", "1"},
                                         {"export", "o.wav", "--loops"}, {"export", "o.wav", "--slot"}}) {
        CommandLine c2;
        EXPECT_FALSE(parse_command_line(bad, c2, err)) << bad.back();
    }
    // The same file is recognised behind another spelling, mine.txt and ./mine.txt, and the clash
    // is refused with or without --headless.
    for (std::vector<std::string> bad : {std::vector<std::string>{"--frames"}, {"--headless", "--frames", "-3"},
                                         {"--bogus"}, {"--headless", "--screenshot", "x.png"},
                                         {"--headless", "--screenshot", "1:"},
                                         // A run never writes over its own script.
                                         {"--headless", "--script", "mine.txt", "--trace", "mine.txt"},
                                         {"--headless", "--script", "mine.txt", "--trace", "./mine.txt"},
                                         {"--script", "mine.txt", "--trace", "mine.txt"},
                                         {"--headless", "--script", "s.png", "--screenshot", "1:s.png"}}) {
        CommandLine c2;
        EXPECT_FALSE(parse_command_line(bad, c2, err)) << bad.back();
    }
}

// Every refused value is quoted back, an empty file name or a second --frames is no
// silent choice, a number is plain decimal, a picture's name says PNG, and --size is
// bounded.
TEST(CommandLine, SaysWhatIsWrongWithTheValueItWasGiven) {
    struct Case {
        std::vector<std::string> args;
        const char* says;
    };
    // The sizes probe two limits. 8193x100 breaks the limit on one side, while 8192x4096 has sides
    // that pass elsewhere and fails on area: its 33554432 pixels are more than the 33177600 of
    // 7680x4320, which is accepted below. The count in the last case is 5 MiB, 5242880 bytes, plus
    // the 7 bytes of --bogus.
    const std::vector<Case> cases = {
        {{"export", "o.wav", "--tempo", "11"}, "--tempo takes a tempo level from 1 to 10, not '11'"},
        {{"export", "o.wav", "--loops", "9223372036854775808"}, "'9223372036854775808' is more than an export can hold"},
        {{"export", "o.wav", "--loops", "x1"}, "--loops takes a whole number of loops, 1 or more, not 'x1'"},
        {{"export", "o.wav", "--loops", "+3"}, "not '+3'"},
        {{"export", "o.wav", "--seconds", "0x10"}, "not '0x10'"},
        {{"export", "o.wav", "--slot", " 3"}, "not ' 3'"},
        {{"--seconds", "0x10"}, "--seconds takes a duration in seconds, 0 or more, not '0x10'"},
        {{"--seconds", "inf"}, "not 'inf'"},
        {{"--headless", "--frames", "1", "--frames", "2"}, "--frames is given twice"},
        {{"--headless", "--data", "a", "--data", "b"}, "--data is given twice"},
        {{"--headless", "--frames", "1e3"}, "--frames takes a whole number of frames, 0 or more, not '1e3'"},
        {{"--headless", "--frames", "99999999999999999999"}, "not '99999999999999999999'"},
        {{"--headless", "--script", ""}, "--script needs the script to run"},
        {{"--headless", "--trace", ""}, "--trace needs the file to write the trace to"},
        {{"--headless", "--data", ""}, "--data needs a directory"},
        {{"--data", ""}, "--data needs a directory"},
        {{"--headless", "--screenshot", "5:x.jpg"}, "must end in .png, not 'x.jpg'"},
        {{"--headless", "--screenshot", "5:x"}, "must end in .png"},
        {{"--headless", "--screenshot", "x:a.png"}, "--screenshot takes FRAME:FILE.png, not 'x:a.png'"},
        {{"--headless", "--size", "16384x16384", "--screenshot", "55:s.png"}, "--size '16384x16384' is out of range"},
        {{"--headless", "--size", "8193x100", "--screenshot", "55:s.png"}, "out of range"},
        {{"--headless", "--size", "8192x4096", "--screenshot", "55:s.png"}, "out of range"},
        {{"--headless", "--size", "63x36", "--screenshot", "55:s.png"}, "out of range"},
        {{"--size", "99999999999999999999x99999999999999999999"}, "out of range"},
        {{"--size", "-5x100"}, "--size takes the window's WIDTHxHEIGHT in pixels, such as 2560x1440, not '-5x100'"},
        {{"--bogus\x1b]0;title\x07"}, "unknown argument '--bogus\\x1b]0;title\\x07'"},
        {{"--bogus" + std::string(5 << 20, 'x')}, "(5242887 bytes)"},
    };
    for (const Case& c : cases) {
        CommandLine cl;
        std::string err;
        EXPECT_FALSE(parse_command_line(c.args, cl, err)) << c.args.back().substr(0, 40);
        EXPECT_NE(err.find(c.says), std::string::npos) << err.substr(0, 300) << "\n  wanted: " << c.says;
        // Holds even for the argument of five megabytes, so a message stays readable whatever was
        // passed in.
        EXPECT_LT(err.size(), 400u);
        EXPECT_EQ(err.find('\n'), std::string::npos) << "one line";
    }
    // The accepted neighbours of the refusals above: a .PNG ending in capitals, the widest side,
    // and zero frames. An exponent is fine for seconds, which may be fractional, but not for a
    // count of frames.
    for (const std::vector<std::string>& good :
         {std::vector<std::string>{"--headless", "--size", "7680x4320", "--screenshot", "5:a.PNG"},
          {"--size", "8192x64"}, {"--seconds", "2.5"}, {"--headless", "--frames", "0"},
          {"export", "o.wav", "--seconds", "1e2"}}) {
        CommandLine cl;
        std::string err;
        EXPECT_TRUE(parse_command_line(good, cl, err)) << good.back() << ": " << err;
    }
}

// No output is an input, another output, or a file in the data directory, however the
// two names reach it.
TEST(CommandLine, OutputsNeverLandOnInputsOtherOutputsOrTheDataDirectory) {
    test::TempDir tmp;
    // data2 begins with the whole name of data, so a check that compared paths as plain text would
    // wrongly count it as inside. One accepted case below depends on this.
    const std::string d = tmp.path() + "/data", other = tmp.path() + "/data2";
    std::filesystem::create_directories(d + "/sounds");
    std::filesystem::create_directories(other);
    std::ofstream(d + "/save3.ini") << "[SAVE]\n103 = mine\n";
    // A second name for the data directory itself; cases use it on the output side and on the
    // --data side, so both have to be resolved before they are compared.
    std::filesystem::create_directory_symlink(d, tmp.path() + "/link");
    // A hard link outside the data directory to a save inside it. No path resolution reveals this,
    // since both names are equally real; only the identity of the file does. ASSERT is needed
    // because without the link the case would test nothing.
    ASSERT_EQ(::link((d + "/save3.ini").c_str(), (tmp.path() + "/hard.jsonl").c_str()), 0);
    struct Case {
        std::vector<std::string> args;
        const char* says;  // "" for accepted
    };
    const std::string t = tmp.path();
    // The outputs include files that do not exist yet, such as new.jsonl, so the check cannot rely
    // on looking up the output file alone. The directory itself is refused as an output too.
    const std::vector<Case> cases = {
        {{"--headless", "--trace", d + "/save3.ini", "--data", d}, "is in the data directory"},
        {{"--headless", "--trace", d + "/new.jsonl", "--data", d}, "is in the data directory"},
        {{"--headless", "--trace", d, "--data", d}, "is in the data directory"},
        {{"--headless", "--trace", t + "/link/save3.ini", "--data", d}, "is in the data directory"},
        {{"--headless", "--trace", d + "/save3.ini", "--data", t + "/link/"}, "is in the data directory"},
        {{"--headless", "--trace", t + "/hard.jsonl", "--data", d}, "is in the data directory"},
        {{"--headless", "--screenshot", "2:" + d + "/sounds/snd3.png", "--data", d}, "is in the data directory"},
        {{"--trace", d + "/../data/t.jsonl", "--data", d}, "is in the data directory"},
        {{"export", d + "/mix.wav", "--data", d}, "is in the data directory"},
        {{"--headless", "--trace", other + "/t.jsonl", "--data", d}, ""},
        {{"--headless", "--trace", t + "/t.png", "--screenshot", "5:" + t + "/t.png", "--data", other},
         "give each output its own file"},
        {{"--headless", "--screenshot", "5:" + t + "/a.png", "--screenshot", "9:" + t + "/./a.png", "--data", other},
         "give each output its own file"},
        {{"--headless", "--screenshot", "5:" + t + "/a.png", "--screenshot", "9:" + t + "/b.png", "--data", other}, ""},
        {{"--headless", "--script", t + "/s.png", "--screenshot", "1:" + t + "/s.png"}, "is the script"},
        {{"export", t + "/o.wav", "--script", t + "/o.wav", "--data", other}, "is the script"},
    };
    for (const Case& c : cases) {
        CommandLine cl;
        std::string err;
        const bool ok = parse_command_line(c.args, cl, err);
        // An empty says means the arguments are expected to pass. The failure output reads the
        // third argument, so a new case needs at least three.
        EXPECT_EQ(ok, !*c.says) << c.args[2] << ": " << err;
        if (*c.says) {
            EXPECT_NE(err.find(c.says), std::string::npos) << err;
        }
    }
    // Without --data the per-user directory is the one: the caller checks against it.
    CommandLine cl;
    std::string err;
    // Parsing accepts this trace, because without --data it does not know which directory will be
    // used. Whoever picks the directory has to call check_files with it before writing; an empty
    // result means no clash.
    ASSERT_TRUE(parse_command_line({"--headless", "--trace", d + "/save3.ini"}, cl, err)) << err;
    EXPECT_NE(check_files(cl, d).find("is in the data directory"), std::string::npos);
    EXPECT_EQ(check_files(cl, other), "");
}

// The result depends only on the two values passed in, so the cases need not change the
// environment of the test process. An absolute XDG_DATA_HOME wins; an empty or relative one is
// passed over for HOME, and with neither usable the result is empty and why is filled in.
TEST(Paths, TheDataDirectoryFollowsTheXdgRules) {
    struct Case {
        const char* xdg;
        const char* home;
        const char* dir;  // "" when there is none
        const char* why;
    };
    for (const Case& c : {Case{"/x", "/h", "/x/stepbeat/stepbeat", ""}, Case{nullptr, "/h", "/h/.local/share/stepbeat/stepbeat", ""},
                          Case{"", "/h", "/h/.local/share/stepbeat/stepbeat", ""},
                          Case{"rel/dir", "/h", "/h/.local/share/stepbeat/stepbeat", ""},
                          Case{nullptr, nullptr, "", "HOME is not set, and XDG_DATA_HOME is not set either"},
                          Case{"", "", "", "HOME is not set, and XDG_DATA_HOME is not set either"},
                          Case{"rel", nullptr, "", "XDG_DATA_HOME is 'rel', not an absolute path"}}) {
        std::string why;
        EXPECT_EQ(default_data_dir(c.xdg, c.home, why), c.dir) << (c.xdg ? c.xdg : "(unset)");
        // An empty text is found in any string, so the cases that yield a directory ask nothing of
        // why.
        EXPECT_NE(why.find(c.why), std::string::npos) << why;
        if (!*c.dir) {
            // When there is no default the message has to point to the option that gets around it.
            EXPECT_NE(why.find("--data DIR"), std::string::npos) << why;
        }
    }
}

TEST(Paths, ADataDirectoryThatCannotBeUsedSaysWhy) {
    test::TempDir tmp;
    const std::string t = tmp.path();
    // A link that points to itself: resolving it does not end, and the system reports too many
    // levels of links. That has to come back as a message, not as an exception.
    std::filesystem::create_directory_symlink(t + "/loop", t + "/loop");
    std::ofstream(t + "/afile") << "x";
    std::filesystem::create_directory(t + "/dir");
    EXPECT_NE(data_dir_problem(t + "/loop").find("loop"), std::string::npos) << data_dir_problem(t + "/loop");
    EXPECT_NE(data_dir_problem(t + "/loop/deeper").find("Too many levels of symbolic links"), std::string::npos);
    EXPECT_NE(data_dir_problem(t + "/afile").find("is a file, not a directory"), std::string::npos);
    // The file sits in the middle of the path, so the reason has to be found by looking at the
    // parents, not just at the last name.
    EXPECT_NE(data_dir_problem(t + "/afile/sub/deeper").find("is a file, not a directory"), std::string::npos);
    EXPECT_EQ(data_dir_problem(t + "/dir"), "");
    // A directory that is not there yet is no problem as long as the nearest parent that exists
    // can hold it.
    EXPECT_EQ(data_dir_problem(t + "/dir/not/yet/"), "") << "it can be made";
}

// Every host says an unusable data directory in the same words: the directory shown
// printable, and why when it can be named.
TEST(DataDir, OneLineSaysItCannotBeUsed) {
    EXPECT_EQ(cannot_use_data_dir("/x/afile", "it is a file, not a directory"),
              "stepbeat: cannot use the data directory /x/afile: it is a file, not a directory\n");
    // Without a reason the colon goes too, so the line does not end in an empty explanation.
    EXPECT_EQ(cannot_use_data_dir("/x/d", ""), "stepbeat: cannot use the data directory /x/d\n");
    EXPECT_EQ(cannot_use_data_dir("/x/\x1b]0;owned\x07", ""),
              "stepbeat: cannot use the data directory /x/\\x1b]0;owned\\x07\n");
}

// Outside input in a message: no byte that acts on a terminal, nothing that is not
// UTF-8, never a megabyte.
TEST(Quote, EscapesControlBytesAndShortensLongValues) {
    struct Case {
        std::string in;
        std::string out;
    };
    // A backslash is doubled so that an escape in the output cannot be mistaken for text that
    // already looked like one. Long values keep up to 40 bytes: in the last case the two-byte
    // character would start at byte 40 and end at 41, so the cut falls after 39. The count in
    // brackets is the length of the input, not of what is shown.
    const std::vector<Case> cases = {
        {"obj1", "'obj1'"},
        {"\x1b]0;owned\x07", "'\\x1b]0;owned\\x07'"},
        {"a\tb\nc\rd\x7f", "'a\\x09b\\x0ac\\x0dd\\x7f'"},
        {"back\\slash", "'back\\\\slash'"},
        {"caf\xc3\xa9 \xe2\x99\xa9", "'caf\xc3\xa9 \xe2\x99\xa9'"},        // UTF-8 stays
        {"\xc2\x9b" "31m", "'\\xc2\\x9b31m'"},                             // a C1 control
        {"\xff\xc3", "'\\xff\\xc3'"},                                    // not UTF-8
        {"\xc0\xaf", "'\\xc0\\xaf'"},                                    // overlong
        {"\xed\xa0\x80", "'\\xed\\xa0\\x80'"},                          // a surrogate
        {std::string(50, 'x'), "'" + std::string(40, 'x') + "...' (50 bytes)"},
        {std::string(39, 'x') + "\xc3\xa9", "'" + std::string(39, 'x') + "...' (41 bytes)"},  // whole characters
    };
    for (const Case& c : cases) EXPECT_EQ(quoted(c.in), c.out) << c.in.substr(0, 50);
    // Escaping makes each of these bytes four characters long. Forty of them make 160, and the
    // quotes, dots and byte count bring it to 181, just inside the limit.
    const std::string huge = quoted(std::string(5 << 20, '\x1b'));
    EXPECT_LT(huge.size(), 200u);
    // printable escapes in the same way but adds no quotes and allows more length, kShownPath,
    // since it is meant for paths.
    EXPECT_EQ(printable("a\x1b" "b"), "a\\x1bb");
    EXPECT_EQ(printable(std::string(300, 'p')), std::string(kShownPath, 'p') + "... (300 bytes)");
}

// A script's messages quote what they were given, escaped and short.
TEST(Script, MessagesQuoteTheScriptEscapedAndShort) {
    struct Case {
        std::string text;
        const char* says;
    };
    // The hold case is reported with everything after the verb: the 5 bytes of the kind and its
    // space plus 1048576 digits give 1048581.
    const std::vector<Case> cases = {
        {"60 \x1b]0;x\x07 obj1\n", "unknown verb '\\x1b]0;x\\x07'"},
        {"60 tap a b\n", "tap takes one element kind, not 'a b'"},
        {"60 press 1 x\x1b\n", "press takes two numbers: X Y, not '1 x\\x1b'"},
        {"60 hold obj1 " + std::string(1 << 20, '9') + "\n", "...' (1048581 bytes)"},
        {"x\x1b tap obj1\n", "at the start of the line, not 'x\\x1b'"},
    };
    for (const Case& c : cases) {
        Script s;
        std::string err;
        EXPECT_FALSE(parse_script(c.text, "s\x1b.txt", s, err));
        // The script's name is outside input as well, so the escape byte in it has to be shown
        // escaped in the prefix.
        EXPECT_EQ(err.rfind("s\\x1b.txt:1: ", 0), 0u) << err.substr(0, 100);
        EXPECT_NE(err.find(c.says), std::string::npos) << err.substr(0, 300);
        EXPECT_LT(err.size(), 300u);
        // The cast matters where char is signed: bytes from 0x80 up would be negative there and
        // count as control characters.
        EXPECT_TRUE(std::none_of(err.begin(), err.end(), [](char ch) { return static_cast<unsigned char>(ch) < 0x20; }));
    }
}

// Each scheduled release is looked at once when its frame comes, however many share a
// frame: a hundred thousand taps in one frame cost a hundred thousand steps, not their
// square.
TEST(ScriptDriver, ReleasesAreFiledAndTakenInLinearTime) {
    ReleaseSchedule s;
    const PointerEvent up{PointerEvent::Type::release, 0, 0};
    // The spread releases fall on frames 100 to 2099, so 3000 frames reach all of them.
    constexpr size_t kSame = 100000, kSpread = 2000, kFrames = 3000;
    for (size_t i = 0; i < kSame; ++i) s.add(61, up);
    for (size_t i = 0; i < kSpread; ++i) s.add(100 + static_cast<long long>(i), up);
    std::vector<PointerEvent> out;
    size_t at61 = 0;
    for (size_t f = 0; f < kFrames; ++f) {
        // take adds to out without clearing it, which is why its size after frame 61 counts all
        // releases handed over so far.
        s.take(static_cast<long long>(f), out);
        if (f == 61) at61 = out.size();
    }
    EXPECT_EQ(at61, kSame);
    EXPECT_EQ(out.size(), kSame + kSpread);
    EXPECT_EQ(s.size(), 0u);
    // The allowance is one look per release and one per frame, 105000 in all. Looking at the whole
    // backlog each frame would already cost 62 times 102000, over six million, by frame 61.
    // Counting looks instead of time keeps the result the same on slow machines.
    EXPECT_LE(s.examined(), kSame + kSpread + kFrames) << "every pending release looked at every frame";
}

// The trace's "state" keys are the record's field table: each one a name of its own and
// a few words on what it holds, so the system's names (speede, ss, ...) read at a glance.
TEST(StateFields, EachHasItsOwnNameAndSaysWhatItHolds) {
    std::set<std::string> names;
    for (const StateField& f : state_fields()) {
        // insert reports false for a name already in the set, which would mean two values under
        // one key in the trace.
        EXPECT_TRUE(names.insert(f.name).second) << f.name << " twice";
        EXPECT_GT(std::string(f.meaning).size(), 8u) << f.name;
    }
    // The total of 57 is fixed here, so adding or removing a field of the record means changing
    // the matching part of this sum.
    EXPECT_EQ(names.size(), 30u + 17u + 10u);  // step flags, values, slot names
}

}  // namespace
}  // namespace sb
