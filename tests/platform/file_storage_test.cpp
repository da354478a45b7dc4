// INI storage: texts round-trip exactly, numbers read as written, writes are atomic.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "platform/file_storage.hpp"
#include "support/harness.hpp"

namespace sb {
namespace {

using test::TempDir;

// Checks the INI store by writing through a file handle, closing it, opening the same name again
// and comparing what comes back. A write counts as saved once close() returns true, so the tests
// check that result and keep the writer in its own block before reopening. The failure tests look
// at the disk itself through slurp, which reads in binary so that bytes compare unchanged.
std::string slurp(const std::string& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(FileStorage, HostileTextsAndNumbersRoundTrip) {
    TempDir dir;
    FileStorage st(dir.path());
    const std::vector<std::string> texts = {
        "", " ", "  two  ", "it's # mine", "a=b:c;d", "[SAVE]", "x\n[X]\ny=1", "tab\there", "%41", "%", "100%",
        "\"quoted\"", "<<<EOF", "back\\slash", "caf\xc3\xa9 \xf0\x9f\xa5\x81", std::string(10000, 'w'), "\x7f\x01",
        "trailing ", " leading", "0", "1280"};
    {
        auto f = st.open("save3.ini");
        // The key is the text's index, so the 21 texts take keys 0 to 20, and key 0 holds the
        // empty string that the last check reads as a number.
        for (size_t i = 0; i < texts.size(); ++i) f->write_text("SAVE", std::to_string(i), texts[i]);
        f->write_number("SAVE", "n1", 1102);
        f->write_number("SAVE", "n2", -16);
        f->write_number("SAVE", "n3", 0.1);
        ASSERT_TRUE(f->close());
    }
    auto f = st.open("save3.ini");
    for (size_t i = 0; i < texts.size(); ++i)
        EXPECT_EQ(f->read_text("SAVE", std::to_string(i), Value(0.0)), Value(texts[i])) << i;
    EXPECT_EQ(f->read_number("SAVE", "n1", 0), Value(1102.0));
    EXPECT_EQ(f->read_number("SAVE", "n2", 0), Value(-16.0));
    // 0.1 has no exact binary form and the comparison is exact, so the stored digits must lead
    // back to the same double.
    EXPECT_EQ(f->read_number("SAVE", "n3", 0), Value(0.1));
    EXPECT_EQ(f->read_number("SAVE", "missing", 30), Value(30.0));
    EXPECT_EQ(f->read_text("SAVE", "missing", Value(0.0)), Value(0.0));
    EXPECT_EQ(f->read_number("SAVE", "0", 7), Value(7.0)) << "an empty value is not a number";
}

TEST(FileStorage, RandomTextsRoundTrip) {
    std::mt19937 rng(12345);
    for (int i = 0; i < 2000; ++i) {
        // Lengths run from 0 to 39 and bytes from 0 to 255, so empty texts, NULs, line breaks and
        // percent signs can all turn up.
        std::string s(rng() % 40, '\0');
        for (char& ch : s) ch = static_cast<char>(rng() % 256);
        std::string back;
        ASSERT_TRUE(decode_text(encode_text(s), back));
        ASSERT_EQ(back, s);
    }
    std::string out;
    // An escape needs two hex digits: these have none, one, or a character that is not hex.
    for (const char* bad : {"%", "%4", "%G1", "abc%zz"}) EXPECT_FALSE(decode_text(bad, out)) << bad;
}

TEST(FileStorage, APlainDecimalInAHandWrittenFileReadsAsThatNumber) {
    TempDir dir;
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // store opens it.
    std::ofstream(dir.path() + "/save1.ini") << "[SAVE]\n51 = 1210\n59=30\n101 = My beat\n55 = drum%\n";
    FileStorage st(dir.path());
    auto f = st.open("save1.ini");
    EXPECT_EQ(f->read_number("SAVE", "51", 0), Value(1210.0));
    EXPECT_EQ(f->read_number("SAVE", "59", 0), Value(30.0));
    EXPECT_EQ(f->read_text("SAVE", "101", Value(0.0)), Value("My beat"));
    EXPECT_EQ(f->read_text("SAVE", "55", Value(0.0)), Value("drum%")) << "a bad escape keeps its text";
}

TEST(FileStorage, AFailedWriteLeavesTheOldFile) {
    TempDir dir;
    FileStorage st(dir.path());
    {
        auto f = st.open("save2.ini");
        f->write_text("SAVE", "102", "first");
        ASSERT_TRUE(f->close());
    }
    const std::string before = slurp(dir.path() + "/save2.ini");
    // A directory we cannot write to: the write fails, is reported by close(), and the file stays.
    if (::geteuid() != 0) {  // root writes anyway
        ::chmod(dir.path().c_str(), 0500);
        auto f = st.open("save2.ini");
        f->write_text("SAVE", "102", "second");
        // EXPECT rather than ASSERT: a failure here must still reach the line that gives the
        // directory its mode back.
        EXPECT_FALSE(f->close());
        ::chmod(dir.path().c_str(), 0700);
        EXPECT_EQ(slurp(dir.path() + "/save2.ini"), before);
    }
}

TEST(FileStorage, OnlyBareFileNamesReachTheDirectory) {
    TempDir dir;
    std::ostringstream log;
    FileStorage st(dir.path() + "/inner", log);
    std::ofstream(dir.path() + "/outside.ini") << "[SAVE]\n1=1\n";
    for (const char* bad : {"../outside.ini", "/etc/passwd", ".hidden", "", "a/b.ini"}) {
        EXPECT_FALSE(st.exists(bad)) << bad;
        auto f = st.open(bad);
        // A refused name still yields a handle that takes writes; the refusal shows in close().
        f->write_number("SAVE", "1", 2);
        EXPECT_FALSE(f->close()) << bad;
    }
    EXPECT_EQ(slurp(dir.path() + "/outside.ini"), "[SAVE]\n1=1\n");
    // Each refused save says so.
    const std::string said = log.str();
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 5) << said;
    // Nor did any of them leave a file inside.
    EXPECT_TRUE(std::filesystem::is_empty(dir.path() + "/inner"));
}

TEST(FileStorage, OpeningAnAbsentFileGivesDefaultsAndCreatesNothing) {
    TempDir dir;
    FileStorage st(dir.path());
    {
        auto f = st.open("save5.ini");
        EXPECT_EQ(f->read_number("SAVE", "59", 30), Value(30.0));
        EXPECT_TRUE(f->close());
    }
    EXPECT_FALSE(st.exists("save5.ini"));
}

}  // namespace
}  // namespace sb
