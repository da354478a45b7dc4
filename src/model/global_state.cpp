#include "model/global_state.hpp"

#include "model/step_ids.hpp"

namespace sb {

std::vector<std::pair<std::string, Value>> GlobalState::fields() const {
    std::vector<std::pair<std::string, Value>> f;
    f.reserve(70);
    for (int id : kStepIds) f.emplace_back("r" + std::to_string(id), r[static_cast<size_t>(id)]);
    f.emplace_back("ending", ending);
    f.emplace_back("spd", spd);
    f.emplace_back("on", on);
    f.emplace_back("ss", ss);
    f.emplace_back("moving", moving);
    f.emplace_back("movingb", movingb);
    f.emplace_back("sndd1", sndd1);
    f.emplace_back("sndd2", sndd2);
    f.emplace_back("sndd3", sndd3);
    f.emplace_back("snddb1", snddb1);
    f.emplace_back("snddb2", snddb2);
    f.emplace_back("snddb3", snddb3);
    f.emplace_back("choice", choice);
    f.emplace_back("speede", speede);
    f.emplace_back("speedb", speedb);
    f.emplace_back("adverts", adverts);
    for (size_t n = 1; n <= 10; ++n) f.emplace_back("save" + std::to_string(n), save[n]);
    f.emplace_back("frame_rate", frame_rate);
    return f;
}

}  // namespace sb
