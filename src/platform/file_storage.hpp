// file_storage.hpp: INI files in a directory of the user's (the app's private
// storage). Texts are escaped so that any name round-trips exactly through the INI
// syntax; a file is replaced atomically (temp file, fsync, rename, fsync of the
// directory), so a crash or a full disk during a save never breaks the file that was
// there before. Only bare file names are accepted: nothing outside the directory can
// be reached through a name.
#pragma once

#include <string>

#include "platform/storage.hpp"

namespace sb {

// Escaping of texts stored as INI values: '%', control bytes, DEL and a space at
// either end become %XX. decode_text() is strict: false on a malformed sequence.
std::string encode_text(const std::string& s);
bool decode_text(const std::string& s, std::string& out);

class FileStorage final : public Storage {
public:
    // Creates the directory if needed and removes temp files that a killed write left.
    explicit FileStorage(std::string dir);
    bool exists(const std::string& name) override;
    std::unique_ptr<IniFile> open(const std::string& name) override;
    const std::string& dir() const { return dir_; }
    bool usable() const { return usable_; }

    static bool valid_name(const std::string& name);

private:
    std::string dir_;
    bool usable_ = false;
};

}  // namespace sb
