// mixer_sounds.hpp: the sound bank handed to a host's mixer, the same way on every host.
// Every asset's place in the mixer is made before the stream starts, so that the table
// never grows under a playing voice and a user's own sound can replace any of them later
// (Mixer::replace_sound takes only places that exist); then each sound the bank holds
// goes into its place, once the host has it (the desktop loads the whole bank at start;
// the page hands sounds in one by one, and keeps some for its worklet).
#pragma once

#include "platform/mixer.hpp"
#include "sounds/sound_bank.hpp"

namespace sb {

// Every asset's place, empty (a sound not in yet plays as silence). Before the stream starts.
void make_sound_places(Mixer& mixer);

// The bank's sounds moved into their places; the bank holds none after. An asset the
// bank has no samples for keeps what its place holds (a sound set before, or silence).
void sounds_into_mixer(SoundBank& bank, Mixer& mixer);

}  // namespace sb
