#include "platform/web/web_storage.hpp"

namespace sb::web {
namespace {

class SyncedFile final : public IniFile {
public:
    SyncedFile(std::unique_ptr<IniFile> inner, const std::function<void()>& stored)
        : inner_(std::move(inner)), stored_(stored) {}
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
        const bool ok = inner_->close();
        if (ok && written_ && stored_) stored_();
        written_ = false;
        return ok;
    }

private:
    std::unique_ptr<IniFile> inner_;
    const std::function<void()>& stored_;
    bool written_ = false;
};

}  // namespace

std::unique_ptr<IniFile> SyncedStorage::wrap(std::unique_ptr<IniFile> f) {
    return std::make_unique<SyncedFile>(std::move(f), stored_);
}

std::unique_ptr<IniFile> SyncedStorage::open(const std::string& name) { return wrap(inner_.open(name)); }
std::unique_ptr<IniFile> SyncedStorage::create(const std::string& name) { return wrap(inner_.create(name)); }

}  // namespace sb::web
