// sound_module.cpp: the sound file module's entry: libsndfile's decoder and writer.
#include "hosts/desktop/sound_module.hpp"

#include "platform/sndfile/sndfile_decoder.hpp"
#include "platform/sndfile/sndfile_writer.hpp"

namespace {

std::unique_ptr<sb::SoundDecoder> make_decoder() { return std::make_unique<sb::SndfileDecoder>(); }
std::unique_ptr<sb::AudioFileWriter> make_writer() { return std::make_unique<sb::SndfileWriter>(); }

}  // namespace

// Exported under its unmangled name, because the loader looks it up with dlsym as exactly
// "stepbeat_sound_module".
extern "C" __attribute__((visibility("default"))) const sb::SoundModule* stepbeat_sound_module() {
    // Static, so the pointer stays valid after the call; the loader compares abi with its own
    // number before handing the table on.
    static const sb::SoundModule module{sb::kSoundModuleAbi, &make_decoder, &make_writer};
    return &module;
}
