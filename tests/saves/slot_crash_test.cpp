// A writer saving in a loop, killed with SIGKILL at random moments, again and again:
// every slot file it leaves parses and holds one complete rhythm, one it wrote whole.
// And an instance that starts beside a saving one never breaks its saves.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <random>
#include <sstream>

#include "platform/file_storage.hpp"
#include "rhythms.hpp"
#include "support/harness.hpp"

namespace sb {
namespace {

using test::TempDir;
namespace fs = std::filesystem;

struct Child {
    pid_t pid = -1;
    int out = -1;  // the child's stdout
};

Child spawn_writer(const std::string& dir, long start, long count) {
    int fds[2];
    if (::pipe(fds) != 0) return {};
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(fds[1], STDOUT_FILENO);
        ::close(fds[0]);
        ::close(fds[1]);
        const std::string s = std::to_string(start), c = std::to_string(count);
        ::execl(STEPBEAT_SLOT_WRITER, "slot_writer", dir.c_str(), s.c_str(), c.c_str(), nullptr);
        ::_exit(127);
    }
    ::close(fds[1]);
    return {pid, fds[0]};
}

// Waits for the child's "ready": its first save is complete.
bool wait_ready(const Child& c) {
    pollfd p{c.out, POLLIN, 0};
    if (::poll(&p, 1, 20000) != 1) return false;
    char buf[16];
    return ::read(c.out, buf, sizeof buf) > 0;
}

int temp_files(const std::string& dir) {
    int n = 0;
    for (const auto& e : fs::directory_iterator(dir)) n += FileStorage::is_temp_name(e.path().filename()) ? 1 : 0;
    return n;
}

// The rhythm the file holds must be exactly the one its name claims.
void expect_complete_rhythm(FileStorage& st, int n) {
    SCOPED_TRACE(slot_file_name(n));
    ASSERT_TRUE(st.exists(slot_file_name(n)));
    const Value name = read_slot_name(st, n);
    ASSERT_TRUE(name.is_text());
    std::istringstream words(name.text_ref());
    std::string word;
    long i = -1;
    words >> word >> i;
    ASSERT_EQ(word, "rhythm");
    ASSERT_GE(i, 0);
    EXPECT_EQ(test::slot_of_rhythm(i), n);
    EXPECT_EQ(name.text_ref(), test::rhythm_name(i));

    test::NoImages images;
    World want_w(images), got_w(images);
    test::add_cells(want_w);
    test::add_cells(got_w);
    GlobalState want, got;
    test::set_rhythm(i, want, want_w);
    // Different from every rhythm, so that a key that did not come from the file shows.
    for (const StateField& f : state_fields()) f.set(got, f.is_text() ? Value("unset") : Value(-999.0));
    read_slot_file(st, got, got_w, n);
    for (const StateField& f : state_fields()) {
        if (f.slot || f.name == "spd" || f.name == "on" || f.name == "ss" || f.name == "moving" ||
            f.name == "movingb" || f.name == "choice" || f.name == "speede" || f.name == "adverts")
            continue;
        EXPECT_EQ(f.get(got), f.get(want)) << f.name;
    }
    for (int id : kStepIds) EXPECT_EQ(got_w.find(cell_kind(id))->x, want_w.find(cell_kind(id))->x) << id;
}

TEST(SlotCrash, AWriterKilledAtRandomMomentsLeavesOnlyWholeRhythms) {
    TempDir dir;
    const std::string data = dir.path() + "/data";
    std::mt19937 rng(20240612);
    constexpr int kKills = 240;
    for (int k = 0; k < kKills; ++k) {
        const Child c = spawn_writer(data, static_cast<long>(rng() % 1000000), 0);
        ASSERT_GT(c.pid, 0);
        const bool ready = wait_ready(c);
        // From the end of the first save to a few saves later.
        if (ready) ::usleep(std::uniform_int_distribution<unsigned>(0, 3000)(rng));
        ::kill(c.pid, SIGKILL);
        int status = 0;
        ::waitpid(c.pid, &status, 0);
        ::close(c.out);
        ASSERT_TRUE(ready) << "writer " << k << " never completed a save";
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "writer " << k << " ended by itself";
    }
    std::ostringstream log;
    FileStorage st(data, log);
    for (int n = 1; n <= kSlotCount; ++n) expect_complete_rhythm(st, n);
    EXPECT_EQ(log.str(), "");

    // What the kills left: temp files that are too young to be known stale are kept;
    // once a minute old they all go, and only the ten slot files stay.
    const int left = temp_files(data);
    std::cout << kKills << " kills left " << left << " temp files from writes cut short\n";
    for (const auto& e : fs::directory_iterator(data)) {
        if (!FileStorage::is_temp_name(e.path().filename())) continue;
        timespec times[2];
        ::clock_gettime(CLOCK_REALTIME, &times[0]);
        times[0].tv_sec -= 2 * FileStorage::kStaleTempSeconds;
        times[1] = times[0];
        ::utimensat(AT_FDCWD, e.path().c_str(), times, 0);
    }
    FileStorage again(data);
    EXPECT_EQ(temp_files(data), 0);
    EXPECT_EQ(std::distance(fs::directory_iterator(data), fs::directory_iterator()), kSlotCount);
}

// A headless run or an export starting while a window saves: its start must not take
// the save in progress away.
TEST(SlotCrash, StartsBesideASavingInstanceBreakNoSave) {
    TempDir dir;
    const std::string data = dir.path() + "/data";
    const Child c = spawn_writer(data, 0, 400);
    ASSERT_GT(c.pid, 0);
    ASSERT_TRUE(wait_ready(c));
    int starts = 0;
    int status = 0;
    while (::waitpid(c.pid, &status, WNOHANG) == 0) {
        FileStorage beside(data);
        ++starts;
    }
    ::close(c.out);
    EXPECT_GT(starts, 10);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "a save failed while another instance started " << starts << " times";
    FileStorage st(data);
    for (int n = 1; n <= kSlotCount; ++n) expect_complete_rhythm(st, n);
}

}  // namespace
}  // namespace sb
