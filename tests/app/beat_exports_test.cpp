// The app's own exports: where they go (the XDG music folder's rules), the names they
// take (never one that stands), and the no-replace rename under them.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "app/beat_exports.hpp"
#include "app/output_file.hpp"
#include "app/paths.hpp"
#include "model/context.hpp"
#include "platform/sndfile/sndfile_decoder.hpp"
#include "platform/sndfile/sndfile_writer.hpp"
#include "saves/beat_code.hpp"
#include "saves/rhythms.hpp"
#include "support/harness.hpp"

namespace sb {
namespace {

// Reads the bytes unchanged. A file that cannot be opened comes back as an empty string, not as a
// failure, so two missing files would compare equal.
std::string read_all(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

// The environment's value counts when the file is null or has no XDG_MUSIC_DIR line. An entry
// naming $HOME still decides: that row has /env/music on offer and wants an empty result.
TEST(MusicDir, FollowsUserDirsAsXdgUserDirDoes) {
    struct Case {
        const char* file;  // null: no user-dirs.dirs
        const char* env;
        const char* want;
    };
    // Of two entries the last wins, a trailing slash is dropped and a backslash escape is undone.
    // A relative path gives nothing, whether it comes from the file or from the environment.
    const Case cases[] = {
        {"XDG_MUSIC_DIR=\"$HOME/Music\"\n", nullptr, "/home/u/Music"},
        {"# comment\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\n  XDG_MUSIC_DIR=\"$HOME/Musik\"  \n", nullptr, "/home/u/Musik"},
        {"XDG_MUSIC_DIR=\"/srv/music/\"\n", nullptr, "/srv/music"},
        {"XDG_MUSIC_DIR=\"$HOME/My\\ Music\"\n", nullptr, "/home/u/My Music"},
        {"XDG_MUSIC_DIR=\"$HOME/a\"\nXDG_MUSIC_DIR=\"$HOME/b\"\n", nullptr, "/home/u/b"},
        // $HOME itself is how the rules say "no music folder".
        {"XDG_MUSIC_DIR=\"$HOME/\"\n", nullptr, ""},
        {"XDG_MUSIC_DIR=\"$HOME\"\n", "/env/music", ""},
        {"XDG_MUSIC_DIR=\"relative/music\"\n", nullptr, ""},
        {"XDG_MUSIC_DIR=$HOME/unquoted\n", nullptr, ""},
        {"XDG_VIDEOS_DIR=\"$HOME/Videos\"\n", nullptr, ""},
        {"XDG_VIDEOS_DIR=\"$HOME/Videos\"\n", "/env/music", "/env/music"},
        {nullptr, "/env/music", "/env/music"},
        {nullptr, "relative", ""},
        {nullptr, nullptr, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(music_dir(c.file, "/home/u", c.env), c.want) << (c.file ? c.file : "(no file)");
    // An absolute first argument is used as it stands, a relative one gives way to .config under
    // the home folder, and with neither there is no path at all.
    EXPECT_EQ(user_dirs_file("/cfg", "/home/u"), "/cfg/user-dirs.dirs");
    EXPECT_EQ(user_dirs_file("cfg", "/home/u"), "/home/u/.config/user-dirs.dirs");
    EXPECT_EQ(user_dirs_file(nullptr, nullptr), "");
}

// The first number of which neither file stands, whichever of the pair is taken.
TEST(FreeExportName, TakesTheFirstNumberOfWhichNeitherFileStands) {
    struct Case {
        std::vector<std::string> standing;
        const char* want;
    };
    // With 1.wav, 2.mid and 4.wav standing, 1 and 2 are each half taken, so 3 is the answer: a gap
    // is used before counting on past the highest. The upper-case .WAV and the name without a
    // number leave 1 free.
    const Case cases[] = {
        {{}, "stepbeat beat 1"},
        {{"stepbeat beat 1.wav"}, "stepbeat beat 2"},
        {{"stepbeat beat 1.mid"}, "stepbeat beat 2"},
        {{"stepbeat beat 1.wav", "stepbeat beat 1.mid"}, "stepbeat beat 2"},
        {{"stepbeat beat 1.wav", "stepbeat beat 2.mid", "stepbeat beat 4.wav"}, "stepbeat beat 3"},
        {{"stepbeat beat 2.wav"}, "stepbeat beat 1"},
        {{"stepbeat beat 1.WAV", "stepbeat beat.wav"}, "stepbeat beat 1"},
    };
    for (const Case& c : cases) {
        // A new folder for each row, or the files of one row would still stand in the next.
        test::TempDir dir;
        for (const std::string& f : c.standing) std::ofstream(dir.path() + "/" + f) << "x";
        EXPECT_EQ(free_export_name(dir.path()), c.want);
    }
    // A link that leads nowhere stands: a rename onto it would replace it.
    test::TempDir dir;
    // A check that follows links, as std::filesystem::exists does, would call this name free; the
    // link itself has to be looked at.
    ASSERT_EQ(::symlink("nowhere", (dir.path() + "/stepbeat beat 1.mid").c_str()), 0);
    EXPECT_EQ(free_export_name(dir.path()), "stepbeat beat 2");
}

// A file that appears at the name while the export is written is never replaced.
TEST(OutputFile, ANoReplaceCommitKeepsAFileThatAppearedMeanwhile) {
    test::TempDir dir;
    const std::string p = dir.path() + "/out.wav";
    OutputFile f;
    std::string why;
    // Nothing stands at p yet, so create succeeds and the clash first shows at commit.
    ASSERT_TRUE(f.create(p, why)) << why;
    std::ofstream(f.temp_path()) << "new";
    std::ofstream(p) << "theirs";
    EXPECT_FALSE(f.commit(why, OutputFile::Replace::no));
    EXPECT_TRUE(f.taken());
    EXPECT_EQ(read_all(p), "theirs");
    // f is still in scope here, so the temporary went with the failed commit and not with the
    // destructor.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);  // no temporary left
    OutputFile g;
    ASSERT_TRUE(g.create(dir.path() + "/free.wav", why)) << why;
    std::ofstream(g.temp_path()) << "new";
    EXPECT_TRUE(g.commit(why, OutputFile::Replace::no)) << why;
    EXPECT_EQ(read_all(dir.path() + "/free.wav"), "new");
}

// Each test gets its own fixture and so its own folder. The out folder is not made here: one test
// creates it, the other puts a file in its place. The members above exports must stay above it,
// since its initialiser uses them.
struct Exporting : ::testing::Test {
    test::TempDir dir;
    SndfileDecoder decoder;
    SndfileWriter writer;
    std::ostringstream log;
    std::string out() { return dir.path() + "/out"; }
    // The place pairs the real path with the short name "out", which is what the messages and the
    // written list show.
    BeatExports exports{[this] { return ExportPlace{out(), "out"}; }, dir.path() + "/data", STEPBEAT_SOUNDS_DIR,
                        decoder, writer, log};
    // Steps 1 and 23 (the third of track 2) are on and the rest keeps its defaults, so repeated
    // calls describe the same beat.
    std::string code() {
        test::NoImages images;
        World w(images);
        test::add_cells(w);
        GlobalState g;
        g.r[1] = g.r[23] = 1;
        return encode_beat(g, w);
    }
};

// The pair takes one number; what stands is kept, byte for byte.
TEST_F(Exporting, EachExportTakesTheNextFreeNumberAndReplacesNothing) {
    std::filesystem::create_directories(out());
    std::ofstream(out() + "/stepbeat beat 1.mid") << "mine";
    std::ofstream(out() + "/stepbeat beat 3.wav") << "mine too";
    // 1 is blocked by its MIDI file alone, so this export takes 2. The next finds 2 taken and 3
    // blocked by its WAV, and takes 4.
    const ExportResult a = exports.export_beat(code());
    EXPECT_EQ(a.said, "Saved to out/stepbeat beat 2.wav");
    EXPECT_EQ(a.written, (std::vector<std::string>{"out/stepbeat beat 2.wav", "out/stepbeat beat 2.mid"}));
    const ExportResult b = exports.export_beat(code());
    EXPECT_EQ(b.said, "Saved to out/stepbeat beat 4.wav");
    EXPECT_EQ(read_all(out() + "/stepbeat beat 1.mid"), "mine");
    EXPECT_EQ(read_all(out() + "/stepbeat beat 3.wav"), "mine too");
    // The missing halves of 1 and 3 stay missing: a new export does not complete a pair that is
    // half there.
    EXPECT_FALSE(std::filesystem::exists(out() + "/stepbeat beat 1.wav"));
    EXPECT_FALSE(std::filesystem::exists(out() + "/stepbeat beat 3.mid"));
    EXPECT_EQ(read_all(out() + "/stepbeat beat 2.wav"), read_all(out() + "/stepbeat beat 4.wav"));
    // The size check also rules out two unreadable files, which would have passed the comparison
    // above as equal empty strings.
    EXPECT_GT(read_all(out() + "/stepbeat beat 2.wav").size(), 44u);
}

TEST_F(Exporting, AFolderThatCannotBeMadeSaysSoAndWritesNothing) {
    // A plain file at the folder's path makes creating the directory fail, whatever the user's
    // permissions.
    std::ofstream(out()) << "a file where the folder would be";
    const ExportResult r = exports.export_beat(code());
    EXPECT_EQ(r.said, "Not exported: no folder");
    EXPECT_TRUE(r.written.empty());
    // The user gets the short sentence in said, while the detail goes to the log.
    EXPECT_NE(log.str().find("cannot make the folder"), std::string::npos) << log.str();
}

}  // namespace
}  // namespace sb
