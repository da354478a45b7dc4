// web_storage.hpp: the save files in the browser. The page mounts an IndexedDB-backed
// directory (Emscripten's IDBFS) and loads it before the app starts; the files are the
// same INI text the desktop writes, by the same FileStorage. This wrapper tells the page
// after every file that was stored, so it writes that file back to IndexedDB and a save
// outlives a reload. Where the browser keeps no files for the page (IndexedDB blocked), a
// store is refused with the reason, as a full disk refuses one: a save that only lasted
// until the next reload would look like one that worked.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/storage.hpp"

namespace sb::web {

class SyncedStorage final : public Storage {
public:
    // stored: called with the file's name after it was stored successfully. not_kept: why
    // a stored file would not outlive a reload, or "" when it would.
    using Stored = std::function<void(const std::string& name)>;
    using NotKept = std::function<std::string()>;
    SyncedStorage(Storage& inner, Stored stored, NotKept not_kept = {})
        : inner_(inner), stored_(std::move(stored)), not_kept_(std::move(not_kept)) {}
    bool exists(const std::string& name) override { return inner_.exists(name); }
    std::unique_ptr<IniFile> open(const std::string& name) override;
    std::unique_ptr<IniFile> create(const std::string& name) override;
    std::string last_failure() const override { return refused_.empty() ? inner_.last_failure() : refused_; }

private:
    std::unique_ptr<IniFile> wrap(std::unique_ptr<IniFile> f, const std::string& name);
    Storage& inner_;
    Stored stored_;
    NotKept not_kept_;
    std::string refused_;  // why the latest store was refused here, before the inner storage
    class File;
    // What a file's close() does with what was written to it.
    bool store(IniFile& inner, const std::string& name);
};

}  // namespace sb::web
