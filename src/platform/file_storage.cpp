/*
 * Keeps INI files in one directory, each read whole into memory and written back whole. open() and
 * create() hand out an Ini, which answers reads and takes writes in memory and on close() passes
 * its text to store() if something was written. store() fills a locked temporary file beside the
 * target and renames it over, so that a reader finds the old text or the new, not a part. The
 * constructor clears out old temporaries whose writer is gone. A file that cannot be read counts
 * as empty and is logged once; a failed save is logged each time, with a short reason left in
 * failure_.
 */
#include "platform/file_storage.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <version>

#define SI_NO_CONVERSION
#define SI_IMPLEMENTATION
#include <SimpleIni.h>

#include "platform/quote.hpp"

namespace sb {
namespace {

// A temporary of a.ini is named like .a.ini.tmp-Ab3xY9. store() builds such names and
// is_temp_name_of() recognises them, so the mark and the length must stay the same for both.
constexpr const char* kTempMark = ".tmp-";
constexpr size_t kTempSuffix = 6;

// Makes each missing part in turn: for a/b/c it tries a, then a/b, then a/b/c. Searching from pos
// + 1 steps over a leading slash.
bool make_dirs(const std::string& dir) {
    if (dir.empty()) return false;
    std::string path;
    size_t pos = 0;
    while (pos != std::string::npos) {
        pos = dir.find('/', pos + 1);
        // On the last round pos is npos, and substr() gives the whole path.
        path = dir.substr(0, pos);
        if (path.empty()) continue;
        if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) return false;
    }
    // EEXIST also comes back when a plain file has the name, so the result is checked to be a
    // directory.
    struct stat st{};
    return ::stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// write() may take fewer bytes than it was given, so the loop goes on from what is done. On false
// a part may already be in the file.
bool write_all(int fd, const std::string& data) {
    size_t done = 0;
    while (done < data.size()) {
        const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0) {
            // A signal came before a byte was written: the same piece is tried again.
            if (errno == EINTR) continue;
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

std::string error_text(int err) { return std::strerror(err); }

// The same in a few words, for a screen.
std::string short_error(int err) {
    switch (err) {
        case ENOSPC:
        case EDQUOT: return "disk full";
        case EFBIG: return "file size limit";
        case EROFS: return "read-only disk";
        case EACCES:
        case EPERM: return "no permission";
        case EIO: return "disk error";
        case ENOENT: return "folder is gone";
        default: return error_text(err);
    }
}

// Why a file of this kind cannot be read, or "" when it can.
std::string unreadable_kind(const struct stat& st) {
    if (S_ISDIR(st.st_mode)) return "is a directory, not a file";
    if (S_ISFIFO(st.st_mode)) return "is a FIFO, not a file";
    if (!S_ISREG(st.st_mode)) return "is not a regular file";
    // The size means something only for a regular file, hence this comes last. A file of exactly
    // kMaxFileBytes still passes.
    if (static_cast<unsigned long long>(st.st_size) > FileStorage::kMaxFileBytes)
        return "is " + std::to_string(st.st_size) + " bytes, more than the " +
               std::to_string(FileStorage::kMaxFileBytes) + " a saved file can be";
    return "";
}

// Six characters from the alphabet mkstemp uses, different in every process.
std::string temp_suffix() {
    // Seeded once, at the first call. The process id and the clock are mixed in so that two
    // processes differ even where random_device repeats itself.
    static std::mt19937_64 rng = [] {
        std::random_device rd;
        const auto t = std::chrono::steady_clock::now().time_since_epoch().count();
        std::seed_seq seq{rd(), rd(), static_cast<unsigned>(::getpid()), static_cast<unsigned>(t)};
        return std::mt19937_64(seq);
    }();
    static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::string s(kTempSuffix, 'A');
    // sizeof counts the closing NUL too; less one, 62 characters are left to choose from, all of
    // which is_temp_name_of() accepts.
    for (char& ch : s) ch = kAlphabet[rng() % (sizeof kAlphabet - 1)];
    return s;
}

// One INI file held in memory. Writes reach the disk through close() alone, and the storage is
// held by reference, so it must outlive this object.
class Ini final : public IniFile {
public:
    Ini(FileStorage& st, std::string name, bool load) : st_(st), name_(std::move(name)) {
        ini_.SetUnicode(true);
        // A value stays on one line and quotes around it belong to it: encode_text() has already
        // turned line breaks and outer spaces into escapes.
        ini_.SetMultiKey(false);
        ini_.SetMultiLine(false);
        ini_.SetQuotes(false);
        std::string data;
        // Without load, or when loading fails, the file starts out empty.
        if (load && st_.load(name_, data)) ini_.LoadData(data.data(), data.size());
    }

    Value read_number(const std::string& section, const std::string& key, double def) override {
        const char* raw = ini_.GetValue(section.c_str(), key.c_str(), nullptr);
        double v = 0;
        // A missing key and text that is not wholly a decimal number both give the default.
        if (!raw || !parse_decimal(raw, v)) return def;
        return v;
    }

    Value read_text(const std::string& section, const std::string& key, const Value& def) override {
        const char* raw = ini_.GetValue(section.c_str(), key.c_str(), nullptr);
        // The default goes back as it came, not decoded.
        if (!raw) return def;
        std::string text;
        // A malformed escape can only come from a hand-edited file: keep its text as it stands.
        if (!decode_text(raw, text)) return std::string(raw);
        return text;
    }

    void write_number(const std::string& section, const std::string& key, double v) override {
        ini_.SetValue(section.c_str(), key.c_str(), format_number(v).c_str());
        dirty_ = true;
    }

    void write_text(const std::string& section, const std::string& key, const std::string& v) override {
        ini_.SetValue(section.c_str(), key.c_str(), encode_text(v).c_str());
        dirty_ = true;
    }

    bool close() override {
        // A file that was only read is not written again.
        if (!dirty_) return true;
        dirty_ = false;
        std::string data;
        if (ini_.Save(data) < 0) return false;
        return st_.store(name_, data);
    }

private:
    FileStorage& st_;
    std::string name_;
    bool dirty_ = false;
    CSimpleIniA ini_;
};

// Takes small letters too, though encode_text() writes capitals. -1 tells decode_text() that the
// escape is malformed.
int hex(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

// Makes text fit for one INI line: the percent sign, control bytes, DEL and a space at either end
// become %XX, so a space followed by 5% is stored as %205%25. Bytes from 0x80 up pass unchanged,
// which keeps UTF-8 readable.
std::string encode_text(const std::string& s) {
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        // As a signed char, a byte above 0x7F would be negative and pass for a control byte.
        const auto ch = static_cast<unsigned char>(s[i]);
        // The INI reader trims spaces around a value; those inside it survive without an escape.
        const bool edge_space = ch == ' ' && (i == 0 || i + 1 == s.size());
        if (ch == '%' || ch < 0x20 || ch == 0x7F || edge_space) {
            // Room for the percent sign, two digits and the NUL.
            char buf[4];
            std::snprintf(buf, sizeof buf, "%%%02X", ch);
            out += buf;
        } else {
            out += static_cast<char>(ch);
        }
    }
    return out;
}

// Undoes encode_text(), and takes any byte written as %XX. On false, out holds just the part
// decoded so far.
bool decode_text(const std::string& s, std::string& out) {
    out.clear();
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '%') {
            out += s[i];
            continue;
        }
        // Two characters must follow the percent sign: in a%4 it stands at 1, and 1 + 2 >= 3
        // fails.
        if (i + 2 >= s.size()) return false;
        const int hi = hex(s[i + 1]), lo = hex(s[i + 2]);
        if (hi < 0 || lo < 0) return false;
        out += static_cast<char>(hi * 16 + lo);
        i += 2;
    }
    return true;
}

// Takes a string only if all of it is one decimal number: -1.5e3 and .5 pass, while an empty
// string, a lone point, 1e, 0x10 and a leading space fail. On false, out is left untouched.
bool parse_decimal(const std::string& s, double& out) {
    // The grammar first: strtod and from_chars also take hex, "inf" and "nan".
    size_t i = 0;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    const size_t number_start = i;
    // Counts the digits on both sides of the point, so either side may be missing but not both.
    size_t digits = 0;
    while (i < s.size() && is_digit(s[i])) ++i, ++digits;
    if (i < s.size() && s[i] == '.') {
        ++i;
        while (i < s.size() && is_digit(s[i])) ++i, ++digits;
    }
    if (digits == 0) return false;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
        const size_t exp_start = i;
        while (i < s.size() && is_digit(s[i])) ++i;
        // An exponent mark needs at least one digit after it.
        if (i == exp_start) return false;
    }
    if (i != s.size()) return false;
    double v = 0;
#if defined(__cpp_lib_to_chars) && __cpp_lib_to_chars >= 201611L
    // from_chars takes no '+' and does not depend on the locale.
    const auto r = std::from_chars(s.data() + number_start, s.data() + s.size(), v);
    // A number out of range, such as 1e999, is reported in ec and refused.
    if (r.ec != std::errc() || r.ptr != s.data() + s.size()) return false;
    // Parsing began after the sign, so a minus is put back here.
    if (s[0] == '-') v = -v;
#else
    // The app never sets a locale, so strtod reads '.' as the decimal point.
    (void)number_start;
    // strtod() sets errno on a range error but does not clear it on success.
    errno = 0;
    v = std::strtod(s.c_str(), nullptr);
    if (errno == ERANGE) return false;
#endif
    if (!std::isfinite(v)) return false;
    out = v;
    return true;
}

// Trailing slashes are dropped because paths are built as dir_ + "/" + name. A read-only storage
// neither makes the directory nor removes temporaries: it is usable only if the directory is
// already there.
FileStorage::FileStorage(std::string dir, std::ostream& log, Mode mode) : dir_(std::move(dir)), log_(log), mode_(mode) {
    while (dir_.size() > 1 && dir_.back() == '/') dir_.pop_back();
    if (mode_ == Mode::read_only) {
        struct stat st{};
        usable_ = ::stat(dir_.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
        return;
    }
    usable_ = make_dirs(dir_);
    if (usable_) remove_stale_temp_files();
}

void FileStorage::say(const std::string& line) {
    // Lines name files of the user's directory, whatever their names hold.
    log_ << "stepbeat: " << printable(line, kShownMessage) << "\n";
    log_.flush();
}

// The whole line is the key, so the same file failing for another reason is logged again.
void FileStorage::say_once(const std::string& line) {
    if (said_.insert(line).second) say(line);
}

// Without separators a name cannot lead out of the directory. Refusing a leading dot rules out "."
// and ".." as well as the names of temporaries.
bool FileStorage::valid_name(const std::string& name) {
    if (name.empty() || name[0] == '.' || name.size() > 255) return false;
    for (char ch : name)
        if (ch == '/' || ch == '\\' || ch == '\0') return false;
    return true;
}

// For a.ini the prefix .a.ini.tmp- has 11 characters, so a match has exactly 17, the last six
// being letters or digits.
bool FileStorage::is_temp_name_of(const std::string& file, const std::string& name) {
    const std::string prefix = "." + name + kTempMark;
    if (file.size() != prefix.size() + kTempSuffix || file.compare(0, prefix.size(), prefix) != 0) return false;
    for (size_t i = prefix.size(); i < file.size(); ++i)
        if (!std::isalnum(static_cast<unsigned char>(file[i]))) return false;
    return true;
}

bool FileStorage::is_temp_name(const std::string& file) {
    // The last mark counts, as the name itself may contain one.
    const size_t mark = file.rfind(kTempMark);
    if (file.size() < 2 || file[0] != '.' || mark == std::string::npos) return false;
    // With the mark at 0, mark - 1 wraps round to npos and the name becomes all the rest; the
    // length check in is_temp_name_of() then refuses it.
    const std::string name = file.substr(1, mark - 1);
    return is_temp_name_of(file, name) && valid_name(name) && name.size() > 4 &&
           name.compare(name.size() - 4, 4, ".ini") == 0;
}

// Removes a temporary only if it is a regular file, old enough, not locked by a writer and still
// the file first looked at; in any other case it is left without a word.
void FileStorage::remove_if_stale(const std::string& path) {
    struct stat st{};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return;
    const auto mtime = std::chrono::system_clock::time_point(std::chrono::duration_cast<std::chrono::system_clock::duration>(
        std::chrono::seconds(st.st_mtim.tv_sec) + std::chrono::nanoseconds(st.st_mtim.tv_nsec)));
    // A young file may be one whose writer has created it and not yet locked it.
    if (std::chrono::system_clock::now() - mtime < std::chrono::seconds(kStaleTempSeconds)) return;
    // The path may have come to name something else since lstat(): a link is not followed, and a
    // FIFO does not block.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return;
    // A writer holds its lock from creating the file until it has renamed it.
    const bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    // Device and inode show whether the file opened is the one whose age was checked. Where
    // locking fails for a reason other than a holder, the age alone decides.
    struct stat now_st{};
    if (!held && ::fstat(fd, &now_st) == 0 && now_st.st_dev == st.st_dev && now_st.st_ino == st.st_ino)
        ::unlink(path.c_str());
    ::close(fd);
}

void FileStorage::remove_stale_temp_files() {
    DIR* d = ::opendir(dir_.c_str());
    if (!d) return;
    while (dirent* ent = ::readdir(d))
        if (is_temp_name(ent->d_name)) remove_if_stale(dir_ + "/" + ent->d_name);
    ::closedir(d);
}

// Applies the same tests of kind and size as load(), without opening the file. A missing file is
// an ordinary answer and is not logged; other obstacles are, once.
bool FileStorage::exists(const std::string& name) {
    if (!usable_ || !valid_name(name)) return false;
    const std::string path = dir_ + "/" + name;
    struct stat st{};
    if (::stat(path.c_str(), &st) != 0) {
        if (errno != ENOENT) say_once("cannot look at " + path + ": " + error_text(errno) + "; it reads as empty");
        return false;
    }
    if (const std::string why = unreadable_kind(st); !why.empty()) {
        say_once(path + " " + why + "; it reads as empty");
        return false;
    }
    if (::access(path.c_str(), R_OK) != 0) {
        say_once("cannot read " + path + ": " + error_text(errno) + "; it reads as empty");
        return false;
    }
    return true;
}

// On false, data is empty, whatever it held before. The file is read to its end or to one byte
// past the limit, whichever comes first.
bool FileStorage::load(const std::string& name, std::string& data) {
    data.clear();
    if (!usable_ || !valid_name(name)) return false;
    const std::string path = dir_ + "/" + name;
    // O_NONBLOCK: opening a FIFO must not wait for a writer.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        if (errno != ENOENT) say_once("cannot read " + path + ": " + error_text(errno) + "; it reads as empty");
        return false;
    }
    struct stat st{};
    // Asked of the open descriptor, so the file examined is the one read, even if the path is
    // replaced meanwhile.
    std::string why = ::fstat(fd, &st) != 0 ? "cannot be examined" : unreadable_kind(st);
    if (why.empty()) {
        // Read one byte past the limit, in case the file grew since fstat.
        data.resize(kMaxFileBytes + 1);
        size_t got = 0;
        while (got < data.size()) {
            const ssize_t n = ::read(fd, data.data() + got, data.size() - got);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) {
                why = "cannot be read: " + error_text(errno);
                break;
            }
            if (n == 0) break;
            got += static_cast<size_t>(n);
        }
        data.resize(got);
        // Only a file that filled the extra byte gets here with more than the limit.
        if (why.empty() && got > kMaxFileBytes) why = "is more than the " + std::to_string(kMaxFileBytes) + " bytes a saved file can be";
    }
    ::close(fd);
    if (!why.empty()) {
        data.clear();
        say_once(path + " " + why + "; it reads as empty");
        return false;
    }
    // The INI reader would stop at the first NUL and lose the rest of the file.
    if (const auto nuls = std::count(data.begin(), data.end(), '\0'); nuls > 0) {
        data.erase(std::remove(data.begin(), data.end(), '\0'), data.end());
        say_once(path + " holds " + std::to_string(nuls) + (nuls == 1 ? " NUL byte" : " NUL bytes") +
                 ", left out when it is read");
    }
    return true;
}

// Replaces the stored file as a whole or leaves it alone: every check and the complete writing of
// the temporary come before the rename. On false, failure_ holds the short reason; each call
// clears it first.
bool FileStorage::store(const std::string& name, const std::string& data) {
    const std::string path = dir_ + "/" + name;
    failure_.clear();
    // The line for the log, and the few words for a screen.
    const auto fail = [this, &path](const std::string& why, const std::string& in_short) {
        say(path + " not saved: " + why + "; the stored file is left as it was");
        failure_ = in_short;
        return false;
    };
    if (!valid_name(name)) return fail("not a bare file name", "bad file name");
    if (mode_ == Mode::read_only) return fail("the storage is only read", "only for reading");
    if (!usable_) return fail("the directory cannot be used", "folder unusable");
    if (data.size() > kMaxFileBytes)
        return fail("it would be " + std::to_string(data.size()) + " bytes, more than the " +
                        std::to_string(kMaxFileBytes) + " that can be read back",
                    "too large to save");

    // Where the file really is: a link the user made is followed, so that it stays a link.
    std::string target = path;
    struct stat st{};
    bool replacing = false;
    if (::lstat(path.c_str(), &st) == 0) {
        if (S_ISLNK(st.st_mode)) {
            char resolved[PATH_MAX];
            if (!::realpath(path.c_str(), resolved))
                return fail("it is a link that leads nowhere (" + error_text(errno) + ")", "broken link");
            target = resolved;
            // From here st describes the file the link leads to, whose kind, mode and owner are
            // used below.
            if (::stat(target.c_str(), &st) != 0) {
                // errno is copied first, since building and logging the message may change it.
                const int err = errno;
                return fail(error_text(err), short_error(err));
            }
        }
        if (S_ISDIR(st.st_mode)) return fail("it is a directory", "a folder is there");
        if (!S_ISREG(st.st_mode)) return fail("it is not a regular file", "not a plain file");
        // No write permission at all means the user chose to keep the file, even from root.
        if ((st.st_mode & 0222) == 0 || ::access(target.c_str(), W_OK) != 0)
            return fail("the file is read-only", "file is read-only");
        replacing = true;
    } else if (errno != ENOENT) {
        const int err = errno;
        return fail(error_text(err), short_error(err));
    }
    // There is a slash to find in both cases: path was built with one, and realpath() gives an
    // absolute path.
    const size_t slash = target.rfind('/');
    const std::string target_dir = slash == 0 ? "/" : target.substr(0, slash);
    // The temporary goes into the target's own directory, because rename() cannot cross file
    // systems. For /home/u/a.ini the prefix is /home/u/.a.ini.tmp-.
    const std::string prefix = target.substr(0, slash + 1) + "." + target.substr(slash + 1) + kTempMark;

    std::string tmp;
    int fd = -1;
    // O_EXCL refuses a name already taken, and another suffix is tried, up to 100 times; any other
    // error ends the save at once.
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        tmp = prefix + temp_suffix();
        // 0666 under the umask, as any new file of the user's.
        fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) {
            const int err = errno;
            return fail("cannot create a file in " + target_dir + ": " + error_text(err), short_error(err));
        }
    }
    if (fd < 0) return fail("no free temporary name in " + target_dir, "no free name");
    // Held until the rename, so that a starting instance leaves this file alone.
    ::flock(fd, LOCK_EX | LOCK_NB);
    // The rename puts a new file in the old one's place, so owner and mode are carried over. The
    // owner comes first, since changing it can clear the set-id bits of the mode.
    if (replacing) {
        // Only root can give the file back to its owner; anyone else owns what they write.
        if (st.st_uid != ::geteuid() || st.st_gid != ::getegid()) {
            // A refusal is ignored: the text can still be saved under the writer's own id.
            [[maybe_unused]] const int owned = ::fchown(fd, st.st_uid, st.st_gid);
        }
        ::fchmod(fd, st.st_mode & 07777);
    }
    // Each step runs only if the one before succeeded. The data is synced before the rename, or a
    // crash could leave the final name on a file whose text had not reached the disk.
    std::string why;
    int err = 0;
    if (!write_all(fd, data)) why = "writing failed: ", err = errno;
    else if (::fsync(fd) != 0) why = "writing failed: ", err = errno;
    else if (::rename(tmp.c_str(), target.c_str()) != 0) why = "renaming failed: ", err = errno;
    // The target has not been replaced at this point, so removing the temporary is all the undoing
    // needed.
    if (!why.empty()) {
        ::unlink(tmp.c_str());
        ::close(fd);
        return fail(why + error_text(err), short_error(err));
    }
    ::close(fd);
    // The rename is a change to the directory, which needs its own sync to outlast a crash.
    // Failure here is not reported, as the new file is already in place.
    const int dfd = ::open(target_dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    return true;
}

std::unique_ptr<IniFile> FileStorage::open(const std::string& name) {
    return std::make_unique<Ini>(*this, name, true);
}

// An existing file is not read, and stays as it is until a write followed by close() replaces its
// whole text.
std::unique_ptr<IniFile> FileStorage::create(const std::string& name) {
    return std::make_unique<Ini>(*this, name, false);
}

}  // namespace sb
