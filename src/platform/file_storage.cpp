#include "platform/file_storage.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#define SI_NO_CONVERSION
#define SI_IMPLEMENTATION
#include <SimpleIni.h>

namespace sb {
namespace {

constexpr const char* kTempMark = ".tmp-";

bool make_dirs(const std::string& dir) {
    if (dir.empty()) return false;
    std::string path;
    size_t pos = 0;
    while (pos != std::string::npos) {
        pos = dir.find('/', pos + 1);
        path = dir.substr(0, pos);
        if (path.empty()) continue;
        if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) return false;
    }
    struct stat st{};
    return ::stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool write_all(int fd, const std::string& data) {
    size_t done = 0;
    while (done < data.size()) {
        const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

// Writes data to dir/name so that the file holds either its old or its new contents,
// whatever happens during the write.
bool replace_file(const std::string& dir, const std::string& name, const std::string& data) {
    std::string tmpl = dir + "/." + name + kTempMark + "XXXXXX";
    const int fd = ::mkstemp(tmpl.data());
    if (fd < 0) return false;
    bool ok = write_all(fd, data) && ::fsync(fd) == 0;
    ok = (::close(fd) == 0) && ok;
    if (ok) ok = ::rename(tmpl.c_str(), (dir + "/" + name).c_str()) == 0;
    if (!ok) {
        ::unlink(tmpl.c_str());
        return false;
    }
    const int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    return true;
}

class Ini final : public IniFile {
public:
    Ini(std::string dir, std::string name, bool can_save) : dir_(std::move(dir)), name_(std::move(name)) {
        ini_.SetUnicode(true);
        ini_.SetMultiKey(false);
        ini_.SetMultiLine(false);
        ini_.SetQuotes(false);
        can_save_ = can_save;
        if (can_save_) ini_.LoadFile((dir_ + "/" + name_).c_str());
    }

    Value read_number(const std::string& section, const std::string& key, double def) override {
        const char* raw = ini_.GetValue(section.c_str(), key.c_str(), nullptr);
        if (!raw) return def;
        char* end = nullptr;
        const double v = std::strtod(raw, &end);
        if (end == raw || *end != '\0') return def;  // present but not a number
        return v;
    }

    Value read_text(const std::string& section, const std::string& key, const Value& def) override {
        const char* raw = ini_.GetValue(section.c_str(), key.c_str(), nullptr);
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
        if (!dirty_) return true;
        dirty_ = false;
        if (!can_save_) return false;
        std::string data;
        if (ini_.Save(data) < 0) return false;
        return replace_file(dir_, name_, data);
    }

private:
    std::string dir_, name_;
    bool can_save_ = false;
    bool dirty_ = false;
    CSimpleIniA ini_;
};

int hex(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

}  // namespace

std::string encode_text(const std::string& s) {
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        const auto ch = static_cast<unsigned char>(s[i]);
        const bool edge_space = ch == ' ' && (i == 0 || i + 1 == s.size());
        if (ch == '%' || ch < 0x20 || ch == 0x7F || edge_space) {
            char buf[4];
            std::snprintf(buf, sizeof buf, "%%%02X", ch);
            out += buf;
        } else {
            out += static_cast<char>(ch);
        }
    }
    return out;
}

bool decode_text(const std::string& s, std::string& out) {
    out.clear();
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '%') {
            out += s[i];
            continue;
        }
        if (i + 2 >= s.size()) return false;
        const int hi = hex(s[i + 1]), lo = hex(s[i + 2]);
        if (hi < 0 || lo < 0) return false;
        out += static_cast<char>(hi * 16 + lo);
        i += 2;
    }
    return true;
}

FileStorage::FileStorage(std::string dir) : dir_(std::move(dir)) {
    while (dir_.size() > 1 && dir_.back() == '/') dir_.pop_back();
    usable_ = make_dirs(dir_);
    if (!usable_) return;
    if (DIR* d = ::opendir(dir_.c_str())) {
        while (dirent* ent = ::readdir(d)) {
            const std::string n = ent->d_name;
            if (n.size() > 1 && n[0] == '.' && n.find(kTempMark) != std::string::npos)
                ::unlink((dir_ + "/" + n).c_str());
        }
        ::closedir(d);
    }
}

bool FileStorage::valid_name(const std::string& name) {
    if (name.empty() || name[0] == '.' || name.size() > 255) return false;
    for (char ch : name)
        if (ch == '/' || ch == '\\' || ch == '\0') return false;
    return true;
}

bool FileStorage::exists(const std::string& name) {
    if (!usable_ || !valid_name(name)) return false;
    struct stat st{};
    return ::stat((dir_ + "/" + name).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::unique_ptr<IniFile> FileStorage::open(const std::string& name) {
    return std::make_unique<Ini>(dir_, name, usable_ && valid_name(name));
}

}  // namespace sb
