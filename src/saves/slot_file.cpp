#include "saves/slot_file.hpp"

#include <cstdlib>
#include <vector>

#include "model/step_ids.hpp"
#include "model/tempo.hpp"
#include "platform/utf8.hpp"

namespace sb {
namespace {

// A text from the file, kept to what can be shown: only a hand-edited file holds more,
// and a label or name is drawn (and traced) every frame, so a megabyte of it would cost
// the frame rate. The file keeps it whole; what is kept ends on a character and, when
// cut, with "…" to say so.
Value bounded(Value v, std::size_t max_bytes) {
    if (!v.is_text() || v.text_ref().size() <= max_bytes) return v;
    return std::string(utf8_prefix(v.text_ref(), max_bytes)) + "\xE2\x80\xA6";
}

// One rhythm key: a field of the record, or the x of a step cell.
struct RhythmKey {
    std::string key;
    const StateField* field = nullptr;
    int cell = 0;  // the step id whose cell's x the key holds
    double def = 0;
};

const StateField& field(const std::string& name) {
    const StateField* f = state_field(name);
    // The record names every field the table asks for; a miss is a typo here.
    if (!f) std::abort();
    return *f;
}

// The 69 rhythm keys in writing order.
const std::vector<RhythmKey>& rhythm_keys() {
    static const std::vector<RhythmKey> table = [] {
        std::vector<RhythmKey> t;
        const auto add = [&t](int key, const char* name, double def = 0) {
            t.push_back({std::to_string(key), &field(name), 0, def});
        };
        for (int id : kStepIds) t.push_back({std::to_string(id), &field("r" + std::to_string(id)), 0, 0});
        add(51, "ending");
        add(52, "sndd1");
        add(53, "sndd2");
        add(54, "sndd3");
        add(55, "snddb1");
        add(56, "snddb2");
        add(57, "snddb3");
        add(58, "speedb");
        add(59, "frame_rate", defaults::kFrameRate);
        for (int id : kStepIds) t.push_back({std::to_string(cell_x_key(id)), nullptr, id, 0});
        return t;
    }();
    return table;
}

}  // namespace

std::string slot_file_name(int n) { return "save" + std::to_string(n) + ".ini"; }

int cell_x_key(int step_id) { return 60 + 10 * (track_of(step_id) - 1) + step_of(step_id); }

void write_rhythm(IniFile& file, const GlobalState& g, const World& world) {
    for (const RhythmKey& k : rhythm_keys()) {
        if (k.cell) {
            const Element* cell = world.find(cell_kind(k.cell));
            file.write_number(kSlotSection, k.key, cell ? cell->x : default_x(k.cell));
        } else if (k.field->is_text()) {
            file.write_text(kSlotSection, k.key, k.field->get(g).text());
        } else {
            file.write_number(kSlotSection, k.key, k.field->get(g).number());
        }
    }
}

bool write_slot_file(Storage& storage, const GlobalState& g, const World& world, int n) {
    if (!slot_valid(n)) return false;
    auto file = storage.create(slot_file_name(n));
    file->write_text(kSlotSection, std::to_string(slot_name_key(n)), g.save[static_cast<size_t>(n)].text());
    write_rhythm(*file, g, world);
    return file->close();
}

Value read_slot_name(Storage& storage, int n) {
    if (!slot_valid(n)) return 0.0;
    return bounded(storage.open(slot_file_name(n))->read_text(kSlotSection, std::to_string(slot_name_key(n)), Value(0.0)),
                   kMaxKeptName);
}

SlotPattern read_slot_pattern(Storage& storage, int n) {
    SlotPattern p;
    if (!slot_valid(n)) return p;
    auto file = storage.open(slot_file_name(n));
    for (const RhythmKey& k : rhythm_keys()) {
        if (k.cell) continue;
        if (k.field->flag)
            p.on[static_cast<size_t>(k.field->flag)] = file->read_number(kSlotSection, k.key, k.def).number() == 1;
        if (k.field->number == &GlobalState::ending) p.ending = file->read_number(kSlotSection, k.key, k.def).number();
    }
    return p;
}

SlotPattern pattern_of(const GlobalState& g) {
    SlotPattern p;
    for (int id : kStepIds) p.on[static_cast<size_t>(id)] = g.r[static_cast<size_t>(id)] == 1;
    p.ending = g.ending;
    return p;
}

void read_rhythm(IniFile& file, GlobalState& g, World& world) {
    for (const RhythmKey& k : rhythm_keys()) {
        if (k.cell) {
            const double x = file.read_number(kSlotSection, k.key, k.def).number();
            for (Element* cell : world.find_all(cell_kind(k.cell))) cell->x = x;
        } else if (k.field->is_text()) {
            k.field->set(g, bounded(file.read_text(kSlotSection, k.key, Value(0.0)), kMaxKeptLabel));
        } else {
            double v = file.read_number(kSlotSection, k.key, k.def).number();
            if (k.field->flag) v = v == 1 ? 1 : 0;
            if (k.field->number == &GlobalState::frame_rate) v = frame_rate_in_range(v);
            k.field->set(g, v);
        }
    }
}

void read_slot_file(Storage& storage, GlobalState& g, World& world, int n) {
    if (!slot_valid(n)) return;
    read_rhythm(*storage.open(slot_file_name(n)), g, world);
}

std::vector<std::string> rhythm_key_names() {
    std::vector<std::string> names;
    for (const RhythmKey& k : rhythm_keys()) names.push_back(k.key);
    return names;
}

}  // namespace sb
