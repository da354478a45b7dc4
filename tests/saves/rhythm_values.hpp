// rhythm_values.hpp: what a slot file would hold of the rhythm on the grid, key by key,
// for tests that compare two rhythms exactly (numbers as the file writes them, texts
// marked apart, so that the text "0" and the number 0 differ).
#pragma once

#include <map>
#include <string>

#include "model/step_ids.hpp"
#include "saves/slot_file.hpp"
#include "support/harness.hpp"

namespace sb::test {

class RhythmValues final : public IniFile {
public:
    Value read_number(const std::string&, const std::string&, double def) override { return def; }
    Value read_text(const std::string&, const std::string&, const Value& def) override { return def; }
    void write_number(const std::string&, const std::string& key, double v) override { kv[key] = "n" + format_number(v); }
    void write_text(const std::string&, const std::string& key, const std::string& v) override { kv[key] = "t" + v; }
    bool close() override { return true; }
    std::map<std::string, std::string> kv;
};

// The rhythm's keys, and with `images` the cells' images too (what a load lights).
inline std::map<std::string, std::string> rhythm_of(Harness& h, bool images = false) {
    RhythmValues w;
    write_rhythm(w, h.state(), h.world());
    if (images)
        for (int id : kStepIds) w.kv["image of " + cell_kind(id)] = h.el(cell_kind(id)).image;
    return w.kv;
}

}  // namespace sb::test
