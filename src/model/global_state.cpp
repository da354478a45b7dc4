/*
 * Gives the record's fields names: one table, built once, pairs each name with the place its value
 * is kept, and the reads, writes and listings here go through it. A lookup by name yields a row,
 * and that row's get or set then works on whichever GlobalState it is handed, since rows hold
 * member pointers and indexes, not values.
 */
#include "model/global_state.hpp"

#include "model/step_ids.hpp"

namespace sb {

// The first place that is set wins, and the slot is the fallback, so a row with none of them set
// would read save[0].
Value StateField::get(const GlobalState& g) const {
    if (number) return g.*number;
    if (text) return g.*text;
    if (flag) return g.r[static_cast<size_t>(flag)];
    return g.save[static_cast<size_t>(slot)];
}

// Text and slot fields take v as it is, so a number stored there stays a number; number and flag
// fields convert it.
void StateField::set(GlobalState& g, const Value& v) const {
    if (number) g.*number = v.number();
    else if (text) g.*text = v;
    else if (flag) g.r[static_cast<size_t>(flag)] = v.number();
    else g.save[static_cast<size_t>(slot)] = v;
}

const std::vector<StateField>& state_fields() {
    static const std::vector<StateField> table = [] {
        using G = GlobalState;
        std::vector<StateField> t;
        const auto num = [&t](const char* name, double G::*m, const char* meaning) {
            t.push_back({name, meaning, m, nullptr, 0, 0});
        };
        const auto txt = [&t](const char* name, Value G::*m, const char* meaning) {
            t.push_back({name, meaning, nullptr, m, 0, 0});
        };
        // Ids start at 1, which leaves flag 0 free to mean "not a step flag". The gaps in the
        // numbering get no row, so r11 is not a field name.
        for (int id : kStepIds)
            t.push_back({"r" + std::to_string(id), "step id's flag: 1 on, 0 off (track 1 ids 1..10, 2: 21..30, 3: 41..50)",
                         nullptr, nullptr, id, 0});
        num("ending", &G::ending, "loop end, a world x: 1280 is ten steps, 32 a quarter step");
        num("spd", &G::spd, "playhead's speed, world units a frame: 16 playing, 0 paused");
        num("on", &G::on, "play/pause state: 0 playing, 1 paused");
        num("ss", &G::ss, "speed kept over a pause, given back on resume");
        num("moving", &G::moving, "nudge mode: 0 none, 1 cells move left, 2 right");
        num("movingb", &G::movingb, "NUDGE / POSITION readout: x of the cell last nudged");
        num("sndd1", &G::sndd1, "track 1's sound: a row of the sound table, 0..49");
        num("sndd2", &G::sndd2, "track 2's sound");
        num("sndd3", &G::sndd3, "track 3's sound");
        txt("snddb1", &G::snddb1, "track 1's sound label, as shown on the grid");
        txt("snddb2", &G::snddb2, "track 2's sound label");
        txt("snddb3", &G::snddb3, "track 3's sound label");
        num("choice", &G::choice, "track selected on the sound screen, 1..3; 0 none");
        num("speede", &G::speede, "LENGTH readout: the loop in quarter steps (ending / 32)");
        num("speedb", &G::speedb, "TEMPO readout: tempo level 1..10 (frame rate 5 x (level + 1))");
        num("adverts", &G::adverts, "taps counted toward the next full-screen advertisement");
        for (int n = 1; n <= 10; ++n)
            t.push_back({"save" + std::to_string(n), "save slot's name", nullptr, nullptr, 0, n});
        num("frame_rate", &G::frame_rate, "tempo as frames per second, 10..55: the rate the app runs at");
        return t;
    }();
    return table;
}

// Compares names exactly, row by row. The pointer stays good for later use because the table is
// static and never changes once built.
const StateField* state_field(const std::string& name) {
    for (const StateField& f : state_fields())
        if (f.name == name) return &f;
    return nullptr;
}

std::vector<std::pair<std::string, Value>> GlobalState::fields() const {
    std::vector<std::pair<std::string, Value>> f;
    f.reserve(state_fields().size());
    for (const StateField& field : state_fields()) f.emplace_back(field.name, field.get(*this));
    return f;
}

}  // namespace sb
