// global_state.hpp: the one record of app-wide values, read and written directly by
// every subsystem. It lives from launch to the end of the app; entering main_r again
// does not rebuild it. Text fields are Values: one read from a save file that lacks
// its key holds the number 0. The fields keep the system's own names (speede is the
// LENGTH readout, ss the speed kept over a pause); what each one means is said once, in
// its row of the field table (state_fields(), global_state.cpp).
#pragma once

#include <array>
#include <string>
#include <utility>
#include <vector>

#include "model/defaults.hpp"
#include "platform/value.hpp"

namespace sb {

struct GlobalState {
    std::array<double, 51> r{};  // step flags, indexed by step id (only the 30 ids are used)
    double ending = defaults::kEnding;
    double spd = defaults::kSpd;
    double on = 0;
    double ss = 0;
    double moving = 0;
    double movingb = 0;
    double sndd1 = defaults::kTrackSounds[0].index, sndd2 = defaults::kTrackSounds[1].index,
           sndd3 = defaults::kTrackSounds[2].index;
    Value snddb1 = defaults::kTrackSounds[0].label, snddb2 = defaults::kTrackSounds[1].label,
          snddb3 = defaults::kTrackSounds[2].label;
    double choice = 0;
    double speede = defaults::kSpeede;
    double speedb = defaults::kSpeedb;
    double adverts = 0;
    // Slot names, indexed 1..10. Each save slot sets its own when main_r is created;
    // until the saves screen exists they keep the default names.
    std::array<Value, 11> save{0.0,     "Save1", "Save2", "Save3", "Save4", "Save5",
                               "Save6", "Save7", "Save8", "Save9", "Save10"};
    double frame_rate = defaults::kFrameRate;

    double& sndd(int track) { return track == 1 ? sndd1 : track == 2 ? sndd2 : sndd3; }
    Value& snddb(int track) { return track == 1 ? snddb1 : track == 2 ? snddb2 : snddb3; }

    // Every field by its name, in the order of state_fields().
    std::vector<std::pair<std::string, Value>> fields() const;
};

// One field of the record by name: the one table that traces, tests and save files
// walk to read and to write it.
struct StateField {
    std::string name;
    const char* meaning = "";               // what it holds, in a few words
    double GlobalState::*number = nullptr;  // a number field, or
    Value GlobalState::*text = nullptr;     // a text field, or
    int flag = 0;                           // the step flag r<flag>, or
    int slot = 0;                           // the slot name save<slot>

    bool is_text() const { return text != nullptr || slot != 0; }
    Value get(const GlobalState& g) const;
    // A number field takes the number of v (0 for a text).
    void set(GlobalState& g, const Value& v) const;
};

// r1..r10, r21..r30, r41..r50, ending, spd, on, ss, moving, movingb, sndd1..3,
// snddb1..3, choice, speede, speedb, adverts, save1..save10, frame_rate.
const std::vector<StateField>& state_fields();
// The field of that name, or nullptr.
const StateField* state_field(const std::string& name);

}  // namespace sb
