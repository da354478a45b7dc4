/*
 * Wraps each file the inner storage opens or creates, so that closing a written one goes through
 * store(), which first asks whether files are kept, then closes the inner file, then reports its
 * name. A File refers back to its SyncedStorage, which must outlive it.
 */
#include "platform/web/web_storage.hpp"

#include <iostream>

namespace sb::web {

class SyncedStorage::File final : public IniFile {
public:
    File(SyncedStorage& storage, std::unique_ptr<IniFile> inner, std::string name)
        : storage_(storage), inner_(std::move(inner)), name_(std::move(name)) {}
    Value read_number(const std::string& s, const std::string& k, double def) override {
        return inner_->read_number(s, k, def);
    }
    Value read_text(const std::string& s, const std::string& k, const Value& def) override {
        return inner_->read_text(s, k, def);
    }
    void write_number(const std::string& s, const std::string& k, double v) override {
        inner_->write_number(s, k, v);
        written_ = true;
    }
    void write_text(const std::string& s, const std::string& k, const std::string& v) override {
        inner_->write_text(s, k, v);
        written_ = true;
    }
    bool close() override {
        // Reading changes nothing to store, so neither the refusal nor the report applies.
        if (!written_) return inner_->close();
        written_ = false;
        return storage_.store(*inner_, name_);
    }

private:
    SyncedStorage& storage_;
    std::unique_ptr<IniFile> inner_;
    std::string name_;
    bool written_ = false;
};

bool SyncedStorage::store(IniFile& inner, const std::string& name) {
    // An earlier refusal would otherwise hide the inner storage's own reason in last_failure().
    refused_.clear();
    // Calling an empty std::function throws, so a missing not_kept_ counts as no objection.
    if (const std::string why = not_kept_ ? not_kept_() : std::string(); !why.empty()) {
        // The same line a failed store says on the desktop.
        std::cerr << "stepbeat: " << name << " not saved: " << why << "; the stored file is left as it was\n";
        refused_ = why;
        return false;
    }
    // Reported only after a successful close; on failure refused_ stays empty and last_failure()
    // passes on the inner reason.
    const bool ok = inner.close();
    if (ok && stored_) stored_(name);
    return ok;
}

std::unique_ptr<IniFile> SyncedStorage::wrap(std::unique_ptr<IniFile> f, const std::string& name) {
    return std::make_unique<File>(*this, std::move(f), name);
}

std::unique_ptr<IniFile> SyncedStorage::open(const std::string& name) { return wrap(inner_.open(name), name); }
std::unique_ptr<IniFile> SyncedStorage::create(const std::string& name) { return wrap(inner_.create(name), name); }

}  // namespace sb::web
