// global_state.hpp: the one record of app-wide values, read and written directly by
// every subsystem. It lives from launch to the end of the app; entering main_r again
// does not rebuild it. Text fields are Values: one read from a save file that lacks
// its key holds the number 0.
#pragma once

#include <array>
#include <string>
#include <utility>
#include <vector>

#include "platform/value.hpp"

namespace sb {

struct GlobalState {
    std::array<double, 51> r{};  // step flags, indexed by step id (only the 30 ids are used)
    double ending = 1280;
    double spd = 16;
    double on = 0;
    double ss = 0;
    double moving = 0;
    double movingb = 0;
    double sndd1 = 2, sndd2 = 3, sndd3 = 34;
    Value snddb1 = "drum1", snddb2 = "drum2", snddb3 = "eff1";
    double choice = 0;
    double speede = 40;
    double speedb = 5;
    double adverts = 0;
    // Slot names, indexed 1..10. Each save slot sets its own when main_r is created;
    // until the saves screen exists they keep the default names.
    std::array<Value, 11> save{0.0,     "Save1", "Save2", "Save3", "Save4", "Save5",
                               "Save6", "Save7", "Save8", "Save9", "Save10"};
    double frame_rate = 30;

    double& sndd(int track) { return track == 1 ? sndd1 : track == 2 ? sndd2 : sndd3; }
    Value& snddb(int track) { return track == 1 ? snddb1 : track == 2 ? snddb2 : snddb3; }

    // Every field by its name, in a fixed order: what traces and tests read.
    std::vector<std::pair<std::string, Value>> fields() const;
};

}  // namespace sb
