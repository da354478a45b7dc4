// storage.hpp: the app's private directory. Files are INI files of sections and keys;
// an absent file opens empty, and close() stores what was written.
#pragma once

#include <memory>
#include <string>

#include "platform/value.hpp"

namespace sb {

class IniFile {
public:
    virtual ~IniFile() = default;
    // A number is read only from a plain decimal value (1280, -16, 0.5, 1.1e3); any
    // other text, or a value too large to hold, reads as def.
    virtual Value read_number(const std::string& section, const std::string& key, double def) = 0;
    virtual Value read_text(const std::string& section, const std::string& key, const Value& def) = 0;
    virtual void write_number(const std::string& section, const std::string& key, double v) = 0;
    virtual void write_text(const std::string& section, const std::string& key, const std::string& v) = 0;
    // Stores what was written, if anything was. Returns false when that failed; the
    // previous file is then left as it was.
    virtual bool close() = 0;
};

class Storage {
public:
    virtual ~Storage() = default;
    // True for a file that open() can read.
    virtual bool exists(const std::string& name) = 0;
    // The stored file, to read and to change.
    virtual std::unique_ptr<IniFile> open(const std::string& name) = 0;
    // An empty file whatever is stored: close() replaces the stored file with exactly
    // what was written, so nothing of the old file is carried over.
    virtual std::unique_ptr<IniFile> create(const std::string& name) = 0;
    // Why the latest store failed, in a few words a screen can show ("file is
    // read-only", "disk full"); empty when it did not fail or the storage cannot say.
    virtual std::string last_failure() const { return {}; }
};

}  // namespace sb
