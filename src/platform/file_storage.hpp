// file_storage.hpp: INI files in a directory of the user's (the app's private
// storage). Texts are escaped so that any name round-trips exactly through the INI
// syntax; a file is replaced atomically (temp file, fsync, rename, fsync of the
// directory), so a crash or a full disk during a save never breaks the file that was
// there before. Only bare file names are accepted; a symbolic link that the user put
// in the directory is followed.
//
// What it will not do, each with one line on its log stream:
//   - read anything but a regular file of at most kMaxFileBytes (a directory, a FIFO
//     or a huge file reads as absent: exists() is false and open() gives an empty file);
//   - replace a file the user made read-only, or anything but a regular file;
//   - store a file larger than it would read back.
// A NUL byte in a file cannot be held by the INI reader: it is left out, and said so.
// Lines about a file that cannot be read are said once per file and fault, since the
// app asks about the same files again and again.
//
// Temp files are named .<name>.tmp-XXXXXX and locked (flock) while they are written.
// At start, only those that no writer holds and that are older than a minute are
// removed: another instance may be saving beside this one.
#pragma once

#include <cstddef>
#include <iostream>
#include <set>
#include <string>

#include "platform/storage.hpp"

namespace sb {

// Escaping of texts stored as INI values: '%', control bytes, DEL and a space at
// either end become %XX. decode_text() is strict: false on a malformed sequence.
std::string encode_text(const std::string& s);
bool decode_text(const std::string& s, std::string& out);

// A plain decimal number: an optional sign, digits with an optional fraction, an
// optional exponent, and a finite value. false for anything else (hex, "inf", "1e999").
bool parse_decimal(const std::string& s, double& out);

class FileStorage final : public Storage {
public:
    // A slot file with a 10 000-character name is about 40 KB at most; a megabyte is
    // far beyond anything the app writes and still cheap to read.
    static constexpr size_t kMaxFileBytes = size_t{1} << 20;
    // A temp file older than this belongs to a writer that was killed.
    static constexpr long kStaleTempSeconds = 60;

    enum class Mode {
        read_write,
        // Reading someone's files: the directory is neither created nor tidied, nothing is stored.
        read_only,
    };
    // Creates the directory if needed and removes temp files that killed writes left.
    // log receives one line per fault (see above).
    explicit FileStorage(std::string dir, std::ostream& log = std::cerr, Mode mode = Mode::read_write);
    bool exists(const std::string& name) override;
    std::unique_ptr<IniFile> open(const std::string& name) override;
    std::unique_ptr<IniFile> create(const std::string& name) override;
    std::string last_failure() const override { return failure_; }
    const std::string& dir() const { return dir_; }
    bool usable() const { return usable_; }

    static bool valid_name(const std::string& name);
    // .<name>.tmp-XXXXXX for a valid name ending in .ini: what this storage's writes
    // leave behind when they are killed, and nothing a user would name a file.
    static bool is_temp_name(const std::string& file);
    // .<name>.tmp-XXXXXX for exactly that name, whatever it is.
    static bool is_temp_name_of(const std::string& file, const std::string& name);
    // Removes the temp file at `path` if a killed writer left it: a regular file, older
    // than kStaleTempSeconds, that no writer holds locked. Anyone's temp files of this
    // pattern (an export's too) follow the same rule.
    static void remove_if_stale(const std::string& path);

    // For the files it opens: the contents of a readable file (see above), or false.
    bool load(const std::string& name, std::string& data);
    // Replaces the file with data; false, with a line on the log, when it did not.
    bool store(const std::string& name, const std::string& data);

private:
    void remove_stale_temp_files();
    void say(const std::string& line);
    void say_once(const std::string& line);

    std::string dir_;
    std::ostream& log_;
    Mode mode_;
    bool usable_ = false;
    std::set<std::string> said_;
    std::string failure_;  // the latest store's, in short
};

}  // namespace sb
