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
    virtual bool exists(const std::string& name) = 0;
    virtual std::unique_ptr<IniFile> open(const std::string& name) = 0;
};

}  // namespace sb
