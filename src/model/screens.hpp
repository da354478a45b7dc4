// screens.hpp: main_r's three screens as the help names them, one bit each in the
// order of the world's camera views (0 the sequencer, 1 the sounds, 2 the saves). An
// element names the screens it stands on with these (Element::help).
#pragma once

namespace sb::screens {

inline constexpr unsigned kSequencer = 1u << 0, kSounds = 1u << 1, kSaves = 1u << 2;

struct Named {
    unsigned bit;
    const char* name;
};
inline constexpr Named kNames[] = {{kSequencer, "sequencer"}, {kSounds, "sounds"}, {kSaves, "saves"}};

}  // namespace sb::screens
