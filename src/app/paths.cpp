/*
 * Works out which directories the program uses and whether they can serve: it compares paths,
 * derives the data and music directories from the environment, and explains what stops a directory
 * from being used. The versions of default_data_dir() and music_dir() that read the environment
 * pass what they find to the ones that take plain values, where null means unset. Nothing here
 * creates a directory. Problems come back as text, and an empty string means no problem from a
 * check, or no directory from a search.
 */
#include "app/paths.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <system_error>

#include "platform/quote.hpp"
#include "saves/slot_file.hpp"

namespace sb {
namespace fs = std::filesystem;

namespace {

// Where a path leads: its absolute form with the links of its existing part followed;
// the plain absolute form when that cannot be had (a link loop).
fs::path resolved(const std::string& p) {
    std::error_code ec;
    const fs::path abs = fs::absolute(p, ec);
    if (ec) return fs::path(p).lexically_normal();
    const fs::path c = fs::weakly_canonical(abs, ec);
    return ec ? abs.lexically_normal() : c;
}

}  // namespace

bool same_file(const std::string& a, const std::string& b) {
    if (a.empty() || b.empty()) return false;
    std::error_code ec;
    // Asks the file system first, so two links to one file count as the same. It cannot succeed
    // for files that do not exist yet; those are compared by their resolved paths below, and by
    // plain text if even that fails.
    if (fs::equivalent(a, b, ec)) return true;
    const auto ca = fs::weakly_canonical(fs::absolute(a, ec), ec);
    if (ec) return a == b;
    const auto cb = fs::weakly_canonical(fs::absolute(b, ec), ec);
    return ec ? a == b : ca == cb;
}

bool in_data_dir(const std::string& path, const std::string& dir) {
    if (path.empty() || dir.empty()) return false;
    const fs::path p = resolved(path), d = resolved(dir);
    // Compares whole names, not characters: /data/sb2 is not under /data/sb. The directory itself
    // counts as inside, since all its names match.
    const auto under = [&] {
        auto pi = p.begin();
        for (auto di = d.begin(); di != d.end(); ++di) {
            if (di->empty()) continue;  // the empty name after a trailing '/'
            if (pi == p.end() || *pi != *di) return false;
            ++pi;
        }
        return true;
    };
    if (under()) return true;
    // A slot file may be a link that leads out of the directory, so a path elsewhere can still
    // name the same file as a slot.
    for (int slot = 1; slot <= kSlotCount; ++slot)
        if (same_file(path, dir + "/" + slot_file_name(slot))) return true;
    return false;
}

std::string default_data_dir(const char* xdg_data_home, const char* home, std::string& why) {
    why.clear();
    const std::string xdg = xdg_data_home ? xdg_data_home : "";
    // Only an absolute value counts; an empty or relative one falls through to HOME, so /home/u
    // gives /home/u/.local/share/stepbeat/stepbeat.
    if (!xdg.empty() && xdg[0] == '/') return xdg + "/stepbeat/stepbeat";
    if (home && *home) return std::string(home) + "/.local/share/stepbeat/stepbeat";
    why = "there is no per-user data directory: HOME is not set, and XDG_DATA_HOME is ";
    why += xdg.empty() ? std::string("not set either")
                       : quoted(xdg) + ", not an absolute path, which the XDG rules say to ignore";
    why += "; give one with --data DIR";
    return "";
}

std::string default_data_dir(std::string& why) {
    return default_data_dir(std::getenv("XDG_DATA_HOME"), std::getenv("HOME"), why);
}

namespace {

// A value of user-dirs.dirs: "$HOME/rest", "$HOME" or "/absolute", in double quotes (the
// file is shell; xdg-user-dirs writes only these forms and the backslash escapes).
std::string user_dir_value(std::string v, const std::string& home) {
    // The length test comes first, so that a single quote mark is not taken for both the opening
    // and the closing one.
    if (v.size() < 2 || v.front() != '"' || v.back() != '"') return "";
    v = v.substr(1, v.size() - 2);
    std::string plain;
    for (size_t i = 0; i < v.size(); ++i) {
        // Drops the backslash and takes the next character as it stands.
        if (v[i] == '\\' && i + 1 < v.size()) ++i;
        plain += v[i];
    }
    // substr(5) cuts off "$HOME": with home /home/u, "$HOME/Music" becomes /home/u/Music. The
    // slash in the prefix test keeps a name such as $HOMEWARD from matching.
    if (plain == "$HOME" || plain.rfind("$HOME/", 0) == 0) return home.empty() ? "" : home + plain.substr(5);
    return !plain.empty() && plain[0] == '/' ? plain : "";
}

// A lone "/" stays, as the root would otherwise turn into an empty string.
std::string without_trailing_slashes(std::string p) {
    while (p.size() > 1 && p.back() == '/') p.pop_back();
    return p;
}

}  // namespace

std::string user_dirs_file(const char* xdg_config_home, const char* home) {
    if (xdg_config_home && xdg_config_home[0] == '/') return std::string(xdg_config_home) + "/user-dirs.dirs";
    if (home && *home) return std::string(home) + "/.config/user-dirs.dirs";
    return "";
}

// An assignment in the file beats music_env even when its value is unusable: in_file is then set
// and the result is empty. The variable is asked only if the file is absent or has no such line.
std::string music_dir(const char* user_dirs, const char* home, const char* music_env) {
    const std::string h = home ? home : "";
    std::string found;
    bool in_file = false;
    if (user_dirs) {
        std::istringstream lines(user_dirs);
        for (std::string line; std::getline(lines, line);) {
            const size_t start = line.find_first_not_of(" \t");
            if (start == std::string::npos || line[start] == '#') continue;
            // 14 is the length of "XDG_MUSIC_DIR=", so the value starts right after it.
            if (line.compare(start, 14, "XDG_MUSIC_DIR=") != 0) continue;
            std::string v = line.substr(start + 14);
            while (!v.empty() && (v.back() == ' ' || v.back() == '\t' || v.back() == '\r')) v.pop_back();
            // The last assignment wins, as the shell reads it.
            found = user_dir_value(v, h);
            in_file = true;
        }
    }
    if (!in_file && music_env && music_env[0] == '/') found = music_env;
    found = without_trailing_slashes(found);
    // In user-dirs.dirs a directory set to the home directory itself means there is none. Both
    // sides lose their trailing slashes first, so "$HOME/" counts too.
    if (found.empty() || found == without_trailing_slashes(h)) return "";
    return found;
}

std::string music_dir() {
    const std::string file = user_dirs_file(std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME"));
    std::string text;
    bool read = false;
    if (!file.empty()) {
        std::ifstream f(file, std::ios::binary);
        if (f) {
            text.assign(std::istreambuf_iterator<char>(f), {});
            read = true;
        }
    }
    return music_dir(read ? text.c_str() : nullptr, std::getenv("HOME"), std::getenv("XDG_MUSIC_DIR"));
}

std::string data_dir_problem(const std::string& dir) {
    if (dir.empty()) return "no directory is named";
    struct stat st{};
    if (::stat(dir.c_str(), &st) == 0) {
        if (!S_ISDIR(st.st_mode)) return "it is a file, not a directory";
        // Making files in a directory takes both write and search permission.
        if (::access(dir.c_str(), W_OK | X_OK) != 0) return std::string("it cannot be written (") + std::strerror(errno) + ")";
        return "";
    }
    if (errno == ELOOP) return "its symbolic links lead round in a loop (" + std::string(std::strerror(ELOOP)) + ")";
    if (errno != ENOENT && errno != ENOTDIR) return std::strerror(errno);
    // Missing: it can be made where the nearest folder above it that exists is a directory
    // that can be written (ENOTDIR: a file stands somewhere on the way).
    fs::path up = fs::path(dir).lexically_normal();
    // The root has no relative part and is left as it is.
    if (!up.has_filename() && up.has_relative_path()) up = up.parent_path();  // "a/b/" is "a/b"
    for (;;) {
        // Climbs one level at a time until something exists: for /data/a/b with only /data there,
        // /data/a is missing and /data decides. A bare name goes on to ".", and the walk ends
        // where a path is its own parent.
        fs::path parent = up.parent_path();
        if (parent.empty()) parent = ".";
        if (parent == up) return "";
        up = parent;
        if (::stat(up.c_str(), &st) == 0) {
            if (!S_ISDIR(st.st_mode)) return printable(up.string()) + " is a file, not a directory";
            if (::access(up.c_str(), W_OK | X_OK) != 0)
                return "it cannot be made in " + printable(up.string()) + " (" + std::strerror(errno) + ")";
            return "";
        }
        // Any other error, such as a folder that may not be searched, ends the walk and is
        // reported with the place where it arose.
        if (errno != ENOENT && errno != ENOTDIR) return printable(up.string()) + ": " + std::strerror(errno);
    }
}

std::string cannot_use_data_dir(const std::string& dir, const std::string& problem) {
    return "stepbeat: cannot use the data directory " + printable(dir) + (problem.empty() ? "" : ": " + problem) + "\n";
}

std::string data_dir_report(const std::string& dir, bool usable) {
    const std::string problem = data_dir_problem(dir);
    // If the caller found the directory unusable but no problem shows now, the message still
    // comes, without a reason.
    return !usable || !problem.empty() ? cannot_use_data_dir(dir, problem) : "";
}

}  // namespace sb
