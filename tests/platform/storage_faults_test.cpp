// What the storage does with what it finds in a directory that is the user's: files
// that are not files, huge files, NUL bytes, read-only files, other writers' temp
// files, and writes that fail. Each fault gives one line on the log and never loses
// the file that was there.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/file_storage.hpp"
#include "support/harness.hpp"

namespace sb {
namespace {

using test::TempDir;
namespace fs = std::filesystem;

// Istreambuf iterators copy the bytes as they are, white space and NUL included, so two results
// can be compared for an untouched file. A path that cannot be opened gives an empty string.
std::string slurp(const std::string& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void spit(const std::string& p, const std::string& data) { std::ofstream(p, std::ios::binary) << data; }

// Counts newline characters, so a last line without one is not counted. The tests use it to tell
// how many messages the storage logged.
int lines(const std::string& s) { return static_cast<int>(std::count(s.begin(), s.end(), '\n')); }

// The mask drops the file-type bits and keeps permissions with setuid, setgid and sticky. stat
// follows links, so for a link this is the mode of the file behind it. A path that cannot be
// examined gives 0.
mode_t mode_of(const std::string& p) {
    struct stat st{};
    return ::stat(p.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// Sets a file's modification time to `seconds` ago.
void age(const std::string& p, int seconds) {
    // utimensat takes the access time first and the modification time second; both get the same
    // moment here.
    timespec times[2];
    ::clock_gettime(CLOCK_REALTIME, &times[0]);
    times[0].tv_sec -= seconds;
    times[1] = times[0];
    // A failed ASSERT returns from this helper only; the calling test is marked as failed but runs
    // on.
    ASSERT_EQ(::utimensat(AT_FDCWD, p.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << p;
}

// As a slot is saved: a new file that replaces the old one whole.
bool save(FileStorage& st, const std::string& name, const std::string& text) {
    // No step is checked before close(), whose result is the outcome of the whole save. The tests
    // therefore expect create() to hand back a usable object even where the target can't be
    // replaced.
    auto f = st.create(name);
    f->write_text("SAVE", "101", text);
    return f->close();
}

TEST(PlainDecimal, ReadsDecimalNumbersAndNothingElse) {
    // Signs, a missing digit on one side of the point, leading zeros and exponents are all
    // accepted. Since -0 compares equal to 0, the sign of a zero is not checked.
    const std::pair<const char*, double> good[] = {
        {"1280", 1280}, {"30", 30}, {"-16", -16}, {"+5", 5},      {"0.5", 0.5},       {".5", 0.5},
        {"5.", 5},      {"007", 7}, {"1.1e3", 1100}, {"1E-2", 0.01}, {"1102.0", 1102}, {"-0", 0}};
    for (const auto& [text, want] : good) {
        // No entry expects -1, so a parse that returned true without storing a result would show.
        double v = -1;
        EXPECT_TRUE(parse_decimal(text, v)) << text;
        EXPECT_EQ(v, want) << text;
    }
    // Several of these are taken by strtod, such as hexadecimal, "inf", "nan" and a leading space,
    // so a bare call to it would not pass. "1e999" is well formed but beyond the range of a
    // double, and "30fps" starts with a number but has text left over.
    for (const char* bad : {"", " ", "abc", "0x10", "0x1p4", "inf", "-inf", "nan", "infinity", "1e999", "-1e999",
                            "1,5", "1 280", "30fps", "e5", ".", "-", "+", "1e", "1e+", "--1", "1.2.3", " 30"}) {
        double v = 42;
        EXPECT_FALSE(parse_decimal(bad, v)) << bad;
        EXPECT_EQ(v, 42) << "left untouched: " << bad;
    }
}

// A slot-named path that is not a readable file reads as absent, says so once, and a
// save to it fails without touching it.
TEST(FileStorageFaults, WhatIsNotAReadableFileReadsAsAbsentWithOneLine) {
    // `make` puts the obstacle at the path, and `said` is a piece of the log line that must name
    // it. The lambdas capture nothing, which lets them convert to a plain function pointer.
    struct Case {
        const char* what;
        void (*make)(const std::string& path);
        const char* said;
    };
    const Case cases[] = {
        {"directory", [](const std::string& p) { fs::create_directory(p); }, "is a directory"},
        {"FIFO", [](const std::string& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0644), 0); }, "is a FIFO"},
        {"oversized file",
         [](const std::string& p) {
             // The file starts with a valid entry, so a reader that took in just the beginning
             // would return "big" and fail the test. Growing it to one byte over the limit tests
             // the boundary itself.
             spit(p, "[SAVE]\n101=big\n");
             fs::resize_file(p, FileStorage::kMaxFileBytes + 1);
         },
         "more than"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        std::ostringstream log;
        FileStorage st(dir.path(), log);
        const std::string path = dir.path() + "/save3.ini";
        c.make(path);
        EXPECT_FALSE(st.exists("save3.ini"));
        // A FIFO with no writer must not hang the open, and nothing of the file is read.
        for (int i = 0; i < 2; ++i) {
            auto f = st.open("save3.ini");
            // The caller's defaults come back, as they would for an absent file.
            EXPECT_EQ(f->read_text("SAVE", "101", Value(0.0)), Value(0.0));
            EXPECT_EQ(f->read_number("SAVE", "59", 30), Value(30.0));
        }
        EXPECT_FALSE(st.exists("save3.ini"));
        // Two exists() calls and two opens have met the same obstacle by now, yet the log holds a
        // single line.
        EXPECT_EQ(lines(log.str()), 1) << log.str();
        EXPECT_NE(log.str().find(c.said), std::string::npos) << log.str();
        EXPECT_NE(log.str().find(path), std::string::npos) << log.str();
    }
}

TEST(FileStorageFaults, ASaveNeverReplacesWhatIsNotARegularFile) {
    TempDir dir;
    std::ostringstream log;
    FileStorage st(dir.path(), log);
    fs::create_directory(dir.path() + "/save1.ini");
    // A rename onto a directory fails by itself when the source is a file, but a rename onto a
    // FIFO succeeds and removes it. The FIFO therefore shows that the storage looks at the kind of
    // target before replacing it.
    ASSERT_EQ(::mkfifo((dir.path() + "/save2.ini").c_str(), 0644), 0);
    EXPECT_FALSE(save(st, "save1.ini", "x"));
    EXPECT_FALSE(save(st, "save2.ini", "x"));
    EXPECT_TRUE(fs::is_directory(dir.path() + "/save1.ini"));
    EXPECT_TRUE(fs::is_fifo(dir.path() + "/save2.ini"));
    // One line for each of the two refused saves.
    EXPECT_EQ(lines(log.str()), 2) << log.str();
    // Nor is anything left beside them.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 2);
}

TEST(FileStorageFaults, ANulByteIsSaidAndTheRestOfTheFileStillReads) {
    TempDir dir;
    std::ostringstream log;
    FileStorage st(dir.path(), log);
    // The explicit length carries the NUL into the string; without it the text would end after
    // "104=be". The count is 7 + 10 + 8 + 6 = 31 bytes for the four lines, the NUL being one of
    // the ten in the second.
    spit(dir.path() + "/save4.ini", std::string("[SAVE]\n104=be\0at\n51=1102\n59=45\n", 31));
    EXPECT_TRUE(st.exists("save4.ini"));
    for (int i = 0; i < 2; ++i) {
        auto f = st.open("save4.ini");
        // The NUL is dropped and the bytes around it join, so "be", NUL, "at" reads as "beat". The
        // entries after it keep their values.
        EXPECT_EQ(f->read_text("SAVE", "104", Value(0.0)), Value("beat"));
        EXPECT_EQ(f->read_number("SAVE", "51", 0), Value(1102.0));
        EXPECT_EQ(f->read_number("SAVE", "59", 30), Value(45.0));
    }
    EXPECT_EQ(lines(log.str()), 1) << log.str();
    EXPECT_NE(log.str().find("1 NUL byte"), std::string::npos) << log.str();
}

TEST(FileStorageFaults, AReadOnlyFileStaysAsItIsAndTheSaveFails) {
    TempDir dir;
    std::ostringstream log;
    FileStorage st(dir.path(), log);
    ASSERT_TRUE(save(st, "save5.ini", "kept"));
    const std::string path = dir.path() + "/save5.ini";
    const std::string before = slurp(path);
    // Replacing a file by rename needs write permission on the directory, not on the file, so mode
    // 0444 alone would not stop a save. The refusal has to come from the storage.
    ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
    EXPECT_FALSE(save(st, "save5.ini", "replaced"));
    EXPECT_EQ(slurp(path), before);
    EXPECT_EQ(mode_of(path), 0444u);
    EXPECT_EQ(lines(log.str()), 1) << log.str();
    EXPECT_NE(log.str().find("read-only"), std::string::npos) << log.str();
    EXPECT_EQ(st.last_failure(), "file is read-only") << "in a few words, for the slot's card";
    // Still readable, and writable again once the user allows it.
    EXPECT_TRUE(st.exists("save5.ini"));
    ASSERT_EQ(::chmod(path.c_str(), 0644), 0);
    EXPECT_TRUE(save(st, "save5.ini", "replaced"));
    // A save that succeeds clears the earlier failure text.
    EXPECT_EQ(st.last_failure(), "");
    EXPECT_EQ(st.open("save5.ini")->read_text("SAVE", "101", Value(0.0)), Value("replaced"));
}

TEST(FileStorageFaults, ANewFileFollowsTheUmaskAndAReplacedOneKeepsItsMode) {
    struct Case {
        mode_t umask;
        mode_t existing;  // 0: no file yet
        mode_t want;
    };
    // A new file gets 0666 without the umask's bits: with 027 that is 0640. For an existing file
    // the umask must not matter, so 0666 survives 022 and 0604 survives 077.
    const Case cases[] = {{022, 0, 0644}, {077, 0, 0600}, {027, 0, 0640},
                          {022, 0640, 0640}, {022, 0666, 0666}, {077, 0604, 0604}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::oct << "umask " << c.umask << " existing " << c.existing);
        TempDir dir;
        FileStorage st(dir.path());
        const std::string path = dir.path() + "/save6.ini";
        if (c.existing) {
            spit(path, "[SAVE]\n106=old\n");
            ASSERT_EQ(::chmod(path.c_str(), c.existing), 0);
        }
        // The umask belongs to the whole process, so it is put back right after the save and
        // before the ASSERT, which could leave the test early.
        const mode_t old_umask = ::umask(c.umask);
        const bool ok = save(st, "save6.ini", "new");
        ::umask(old_umask);
        ASSERT_TRUE(ok);
        EXPECT_EQ(mode_of(path), c.want);
    }
}

TEST(FileStorageFaults, AFileTooLargeToReadBackIsNotWritten) {
    TempDir dir;
    std::ostringstream log;
    FileStorage st(dir.path(), log);
    ASSERT_TRUE(save(st, "save7.ini", "small"));
    const std::string before = slurp(dir.path() + "/save7.ini");
    // The text alone fills the limit, so the section header and the key push the file over it.
    EXPECT_FALSE(save(st, "save7.ini", std::string(FileStorage::kMaxFileBytes, 'n')));
    EXPECT_EQ(slurp(dir.path() + "/save7.ini"), before);
    EXPECT_EQ(lines(log.str()), 1) << log.str();
    // The largest file that is written is also read.
    const std::string largest(FileStorage::kMaxFileBytes - 64, 'n');
    // The 64 bytes held back leave room for the section header, the key and the line ends around
    // the text.
    ASSERT_TRUE(save(st, "save7.ini", largest));
    EXPECT_EQ(st.open("save7.ini")->read_text("SAVE", "101", Value(0.0)), Value(largest));
}

// A full disk, made by a file-size limit: the write fails half way and the old file stays.
TEST(FileStorageFaults, AWriteThatFailsHalfWayKeepsTheOldFileAndLeavesNoTempFile) {
    TempDir dir;
    std::ostringstream log;
    FileStorage st(dir.path(), log);
    ASSERT_TRUE(save(st, "save8.ini", "old rhythm"));
    const std::string before = slurp(dir.path() + "/save8.ini");
    rlimit old_limit{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old_limit), 0);
    // Writing past the limit raises SIGXFSZ, which by default ends the process. With the signal
    // ignored, the write returns an error that the storage can handle.
    const auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old_limit;
    // Only the soft limit is lowered, because an unprivileged process can't raise its hard limit
    // again. The 20000 characters do not fit in 4096 bytes, so the save must fail.
    small.rlim_cur = 4096;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool ok = save(st, "save8.ini", std::string(20000, 'x'));
    ::setrlimit(RLIMIT_FSIZE, &old_limit);
    // Limit and handler are restored before any check, since a failure message written to a file
    // would fall under the same limit.
    std::signal(SIGXFSZ, old_handler);
    EXPECT_FALSE(ok);
    EXPECT_EQ(slurp(dir.path() + "/save8.ini"), before);
    EXPECT_EQ(lines(log.str()), 1) << log.str();
    EXPECT_NE(log.str().find("writing failed"), std::string::npos) << log.str();
    EXPECT_EQ(st.last_failure(), "file size limit");
    // The one entry left is save8.ini itself.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

TEST(FileStorageFaults, ALinkTheUserMadeStaysALinkAndItsFileIsReplaced) {
    TempDir dir;
    fs::create_directories(dir.path() + "/synced");
    const std::string real = dir.path() + "/synced/beat.ini";
    spit(real, "[SAVE]\n101=old\n");
    ASSERT_EQ(::chmod(real.c_str(), 0640), 0);
    fs::create_directories(dir.path() + "/data");
    // A relative target is resolved from the link's own directory, so from data/ it leads to
    // synced/beat.ini beside it.
    fs::create_symlink("../synced/beat.ini", dir.path() + "/data/save1.ini");
    FileStorage st(dir.path() + "/data");
    ASSERT_TRUE(save(st, "save1.ini", "new"));
    EXPECT_TRUE(fs::is_symlink(dir.path() + "/data/save1.ini"));
    EXPECT_EQ(st.open("save1.ini")->read_text("SAVE", "101", Value(0.0)), Value("new"));
    EXPECT_EQ(mode_of(real), 0640u);
}

// Only this storage's own temp files go, and only when no writer can still hold them.
TEST(FileStorageFaults, AtStartOnlyStaleTempFilesOfItsOwnAreRemoved) {
    TempDir dir;
    struct File {
        const char* name;
        int age_s;
        bool locked;
        bool removed;
    };
    // A removable name has a leading dot, an .ini name, and exactly six letters or digits after
    // ".tmp-". The last rows each miss one part: "abc12" has five, "abc1234" seven, and "ab-123" a
    // hyphen. Age and lock are then tested on names that do match.
    const File files[] = {
        {".save2.ini.tmp-abc123", 120, false, true},   // a killed write
        {".save10.ini.tmp-Zz9Yy8", 3600, false, true},
        {".save2.ini.tmp-Lk4Lk4", 120, true, false},   // another instance is writing it
        {".save3.ini.tmp-Qq1Ww2", 0, false, false},    // just created, perhaps not yet locked
        {".notes.tmp-keep", 3600, false, false},       // the user's
        {".notes.tmp-keep12", 3600, false, false},
        {"notes.ini.tmp-abc123", 3600, false, false},
        {".save1.ini.tmp-abc12", 3600, false, false},
        {".save1.ini.tmp-abc1234", 3600, false, false},
        {".save1.ini.tmp-ab-123", 3600, false, false},
        {"save1.ini", 3600, false, false},
    };
    // The descriptors stay open until the checks are done, because closing one releases its lock
    // and would make that file look abandoned.
    std::vector<int> locks;
    for (const File& f : files) {
        const std::string p = dir.path() + "/" + f.name;
        spit(p, "[SAVE]\n");
        // Writing sets the modification time to now, so the ageing has to come after it.
        age(p, f.age_s);
        if (f.locked) {
            // A lock of another open file, as another process's is.
            const int fd = ::open(p.c_str(), O_RDONLY);
            ASSERT_GE(fd, 0);
            ASSERT_EQ(::flock(fd, LOCK_EX), 0);
            locks.push_back(fd);
        }
    }
    // The name and the age both fit the pattern; being a directory is what keeps it.
    fs::create_directory(dir.path() + "/.save4.ini.tmp-dir123");
    age(dir.path() + "/.save4.ini.tmp-dir123", 3600);
    // Constructing the storage runs the cleanup, so everything it should judge has to be in place
    // before this.
    FileStorage st(dir.path());
    for (const File& f : files) EXPECT_EQ(!fs::exists(dir.path() + "/" + f.name), f.removed) << f.name;
    EXPECT_TRUE(fs::is_directory(dir.path() + "/.save4.ini.tmp-dir123"));
    for (int fd : locks) ::close(fd);
}

TEST(FileStorageFaults, AWriteLeavesNoTempFileAndNamesItsOwnPattern) {
    TempDir dir;
    FileStorage st(dir.path());
    ASSERT_TRUE(save(st, "save9.ini", "a"));
    ASSERT_TRUE(save(st, "save9.ini", "b"));
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir.path())) names.push_back(e.path().filename());
    EXPECT_EQ(names, std::vector<std::string>{"save9.ini"});
    EXPECT_TRUE(FileStorage::is_temp_name(".save9.ini.tmp-Ab12Cd"));
    EXPECT_FALSE(FileStorage::is_temp_name(".save9.ini.tmp-Ab12C"));
    // The first name lacks ".ini", and the next has nothing between the leading dot and ".ini".
    EXPECT_FALSE(FileStorage::is_temp_name("..tmp-Ab12Cd"));
    EXPECT_FALSE(FileStorage::is_temp_name("..ini.tmp-Ab12Cd"));
}

}  // namespace
}  // namespace sb
