#include "model/global_state.hpp"

#include "model/step_ids.hpp"

namespace sb {

Value StateField::get(const GlobalState& g) const {
    if (number) return g.*number;
    if (text) return g.*text;
    if (flag) return g.r[static_cast<size_t>(flag)];
    return g.save[static_cast<size_t>(slot)];
}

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
        const auto num = [&t](const char* name, double G::*m) { t.push_back({name, m, nullptr, 0, 0}); };
        const auto txt = [&t](const char* name, Value G::*m) { t.push_back({name, nullptr, m, 0, 0}); };
        for (int id : kStepIds) t.push_back({"r" + std::to_string(id), nullptr, nullptr, id, 0});
        num("ending", &G::ending);
        num("spd", &G::spd);
        num("on", &G::on);
        num("ss", &G::ss);
        num("moving", &G::moving);
        num("movingb", &G::movingb);
        num("sndd1", &G::sndd1);
        num("sndd2", &G::sndd2);
        num("sndd3", &G::sndd3);
        txt("snddb1", &G::snddb1);
        txt("snddb2", &G::snddb2);
        txt("snddb3", &G::snddb3);
        num("choice", &G::choice);
        num("speede", &G::speede);
        num("speedb", &G::speedb);
        num("adverts", &G::adverts);
        for (int n = 1; n <= 10; ++n) t.push_back({"save" + std::to_string(n), nullptr, nullptr, 0, n});
        num("frame_rate", &G::frame_rate);
        return t;
    }();
    return table;
}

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
