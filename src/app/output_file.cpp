#include "app/output_file.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/file_storage.hpp"

namespace sb {
namespace {

// The temporary file a fatal signal removes: prepared before it is armed, so that the
// handler only reads it (unlink is async-signal-safe, a std::string is not).
constexpr int kCleanupSignals[] = {SIGINT, SIGTERM, SIGHUP};
std::array<char, PATH_MAX> g_temp{};
volatile std::sig_atomic_t g_armed = 0;
struct sigaction g_previous[std::size(kCleanupSignals)];
bool g_installed[std::size(kCleanupSignals)] = {};

extern "C" void remove_temp_and_die(int sig) {
    const int saved = errno;
    if (g_armed) ::unlink(g_temp.data());
    g_armed = 0;
    // The default action, as if the handler had never been there: the signal is blocked
    // while this runs and is delivered again when it returns.
    ::signal(sig, SIG_DFL);
    ::raise(sig);
    errno = saved;
}

// The three signals held back while the armed path changes, so that no handler sees it
// half-way: a signal in between comes as soon as they are let through again.
class SignalsHeld {
public:
    SignalsHeld() {
        sigset_t set;
        sigemptyset(&set);
        for (int s : kCleanupSignals) sigaddset(&set, s);
        ::sigprocmask(SIG_BLOCK, &set, &old_);
    }
    ~SignalsHeld() { ::sigprocmask(SIG_SETMASK, &old_, nullptr); }
    SignalsHeld(const SignalsHeld&) = delete;
    SignalsHeld& operator=(const SignalsHeld&) = delete;

private:
    sigset_t old_;
};

// False when another file is armed already or the path does not fit: that file is then
// only removed by the unwinding, as before.
bool arm(const std::string& temp) {
    if (g_armed || temp.size() >= g_temp.size()) return false;
    std::memcpy(g_temp.data(), temp.c_str(), temp.size() + 1);
    for (size_t i = 0; i < std::size(kCleanupSignals); ++i) {
        struct sigaction now{};
        // A signal ignored at start (a job started with nohup or in the background) stays so.
        g_installed[i] = ::sigaction(kCleanupSignals[i], nullptr, &g_previous[i]) == 0 &&
                         g_previous[i].sa_handler != SIG_IGN;
        if (!g_installed[i]) continue;
        now.sa_handler = remove_temp_and_die;
        sigemptyset(&now.sa_mask);
        for (int s : kCleanupSignals) sigaddset(&now.sa_mask, s);
        g_installed[i] = ::sigaction(kCleanupSignals[i], &now, nullptr) == 0;
    }
    g_armed = 1;
    return true;
}

void disarm() {
    g_armed = 0;
    for (size_t i = 0; i < std::size(kCleanupSignals); ++i)
        if (g_installed[i]) ::sigaction(kCleanupSignals[i], &g_previous[i], nullptr);
    std::fill(std::begin(g_installed), std::end(g_installed), false);
}

std::string base_name(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// What killed exports to this name left beside it.
void remove_stale_temp_files(const std::string& target) {
    const std::string dir = parent_dir(target), name = base_name(target);
    DIR* d = ::opendir(dir.c_str());
    if (!d) return;
    while (dirent* ent = ::readdir(d))
        if (FileStorage::is_temp_name_of(ent->d_name, name)) FileStorage::remove_if_stale(dir + "/" + ent->d_name);
    ::closedir(d);
}

}  // namespace

std::string parent_dir(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

void ignore_file_size_signal() { ::signal(SIGXFSZ, SIG_IGN); }

OutputFile::~OutputFile() { discard(); }

bool OutputFile::check(const std::string& path, std::string& target, std::string& why) {
    target = path;
    struct stat st{};
    if (::lstat(path.c_str(), &st) != 0) {
        // Nothing there yet, or no directory: the directory's own check says which.
        if (errno == ENOENT || errno == ENOTDIR) return true;
        why = std::strerror(errno);
        return false;
    }
    if (S_ISLNK(st.st_mode)) {
        char resolved[PATH_MAX];
        if (!::realpath(path.c_str(), resolved)) {
            why = std::string("it is a link that leads nowhere (") + std::strerror(errno) + ")";
            return false;
        }
        target = resolved;
        if (::stat(target.c_str(), &st) != 0) {
            why = std::strerror(errno);
            return false;
        }
    }
    if (S_ISDIR(st.st_mode)) {
        why = "it is a directory";
        return false;
    }
    if (S_ISFIFO(st.st_mode)) {
        why = "it is a FIFO, not a regular file";
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        why = "it is not a regular file";
        return false;
    }
    // No write permission at all means the user chose to keep the file, even from root.
    if ((st.st_mode & 0222) == 0 || ::access(target.c_str(), W_OK) != 0) {
        why = "the file is read-only";
        return false;
    }
    return true;
}

bool OutputFile::create(const std::string& path, std::string& why) {
    discard();
    std::string target;
    if (!check(path, target, why)) return false;
    remove_stale_temp_files(target);
    const size_t slash = target.rfind('/');
    std::string pattern = (slash == std::string::npos ? "" : target.substr(0, slash + 1)) + "." + base_name(target) +
                          ".tmp-XXXXXX";
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    int fd = -1;
    {
        const SignalsHeld held;
        fd = ::mkostemp(buf.data(), O_CLOEXEC);
        if (fd < 0) {
            why = std::strerror(errno);
            return false;
        }
        temp_ = buf.data();
        armed_ = arm(temp_);
    }
    // Held until the rename, so that the next export to this name leaves it alone.
    ::flock(fd, LOCK_EX | LOCK_NB);
    // mkstemp makes the file private; an export is an ordinary file of the user's, and
    // one that replaces another keeps that one's permissions and, under root, its owner.
    struct stat st{};
    mode_t mode = 0;
    if (::stat(target.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
        mode = st.st_mode & 07777;
        if (st.st_uid != ::geteuid() || st.st_gid != ::getegid()) {
            [[maybe_unused]] const int owned = ::fchown(fd, st.st_uid, st.st_gid);
        }
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    ::fchmod(fd, mode);
    fd_ = fd;
    target_ = target;
    return true;
}

void OutputFile::start_writeback() {
#ifdef __linux__
    if (fd_ >= 0) ::sync_file_range(fd_, 0, 0, SYNC_FILE_RANGE_WRITE);
#endif
}

bool OutputFile::commit(std::string& why) {
    if (fd_ < 0) {
        why = "no file to commit";
        return false;
    }
    if (::fsync(fd_) != 0) {
        why = std::strerror(errno);
        discard();
        return false;
    }
    // Made read-only or replaced by something else while the export ran: still kept.
    std::string target;
    if (!check(target_, target, why)) {
        discard();
        return false;
    }
    {
        const SignalsHeld held;
        if (::rename(temp_.c_str(), target_.c_str()) != 0) {
            why = std::strerror(errno);
        } else {
            temp_.clear();
        }
        if (armed_) disarm();
        armed_ = false;
    }
    if (!temp_.empty()) {
        discard();
        return false;
    }
    ::close(fd_);
    fd_ = -1;
    const int dfd = ::open(parent_dir(target_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    return true;
}

void OutputFile::discard() {
    {
        const SignalsHeld held;
        if (!temp_.empty()) ::unlink(temp_.c_str());
        temp_.clear();
        if (armed_) disarm();
        armed_ = false;
    }
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

}  // namespace sb
