// web_storage.hpp: the save files in the browser. The page mounts an IndexedDB-backed
// directory (Emscripten's IDBFS) and loads it before the app starts; the files are the
// same INI text the desktop writes, by the same FileStorage. This wrapper tells the page
// after every file that was stored, so it writes the directory back to IndexedDB and a
// save outlives a reload.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/storage.hpp"

namespace sb::web {

class SyncedStorage final : public Storage {
public:
    // stored: called after a file was stored successfully.
    SyncedStorage(Storage& inner, std::function<void()> stored) : inner_(inner), stored_(std::move(stored)) {}
    bool exists(const std::string& name) override { return inner_.exists(name); }
    std::unique_ptr<IniFile> open(const std::string& name) override;
    std::unique_ptr<IniFile> create(const std::string& name) override;
    std::string last_failure() const override { return inner_.last_failure(); }

private:
    std::unique_ptr<IniFile> wrap(std::unique_ptr<IniFile> f);
    Storage& inner_;
    std::function<void()> stored_;
};

}  // namespace sb::web
