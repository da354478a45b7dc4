// sound_module.hpp: what the desktop's sound file module (stepbeat-sound.so: the libsndfile
// backend, with libsndfile and its codec libraries) hands the command line. Mapped on
// the first sound file that the core's own WAV code does not cover (lazy_sound_file.hpp).
#pragma once

#include <memory>

#include "platform/sound_file.hpp"

namespace sb {

inline constexpr int kSoundModuleAbi = 1;

struct SoundModule {
    int abi;
    std::unique_ptr<SoundDecoder> (*make_decoder)();
    std::unique_ptr<AudioFileWriter> (*make_writer)();
};

}  // namespace sb

extern "C" const sb::SoundModule* stepbeat_sound_module();
