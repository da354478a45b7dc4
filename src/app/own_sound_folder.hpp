// own_sound_folder.hpp: the user's own sounds kept in the user's sound folder
// (<data>/sounds), the desktop's way: a request arms the window for the next file
// dropped on it; between frames the host hands that file over (dropped()) and work()
// checks it by the folder's rules (sound_bank.hpp's load_own_sound, and a WAV, FLAC or
// Ogg name, the ones the folder reads at start-up), copies it in as sndN.<ext> (whole or
// not at all: a temporary file renamed into place), removes the sound's other files
// there (they would be read first at the next start), and hands the samples to the
// mixer, which plays them from its next callback on. A restore removes the sound's files
// and hands the mixer the built-in sound again. A file that is refused changes nothing.
// Relies on std::filesystem and app/output_file; no SDL.
#pragma once

#include <deque>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "platform/mixer.hpp"
#include "platform/own_sounds.hpp"
#include "platform/sound_file.hpp"

namespace sb {

class FolderOwnSounds final : public OwnSounds {
public:
    // mixer: where the sounds play; null without an audio device (the folder still
    // changes: the next start plays what it holds).
    FolderOwnSounds(SoundDecoder& decoder, std::string builtin_dir, std::string user_dir, Mixer* mixer,
                    std::ostream& log);

    std::string request(int asset) override;
    void restore(int asset) override;
    bool poll(OwnSoundOutcome& out) override;

    // A file was dropped on the window. It goes to the sound asked for; with none
    // asked for it is ignored (false).
    bool dropped(const std::string& path);
    // Between frames: the file work that waits, and the mixer's old sounds freed.
    void work();
    // The asset a file is asked for, -1 none.
    int armed() const { return armed_; }

private:
    OwnSoundOutcome take_file(int asset, const std::string& path);
    OwnSoundOutcome put_back(int asset);
    void to_mixer(int asset, std::vector<float> samples);

    SoundDecoder& decoder_;
    std::string builtin_, user_;
    Mixer* mixer_;
    std::ostream& log_;
    int armed_ = -1;
    std::optional<std::pair<int, std::string>> drop_;  // asset, path
    std::deque<int> restores_;
    std::deque<OwnSoundOutcome> outcomes_;
    // Samples the mixer could not take yet (too many replacements in flight).
    std::deque<std::pair<int, std::vector<float>>> waiting_;
};

}  // namespace sb
