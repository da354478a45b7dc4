// web_sounds.hpp: sound files in the browser. The page fetches the files and decodes
// them itself (decodeAudioData), then hands the samples over by path before the app
// loads its sound bank; decode() gives them out as a file decoder would.
#pragma once

#include <string>
#include <unordered_map>

#include "platform/sound_file.hpp"

namespace sb::web {

class DecodedFiles final : public SoundDecoder {
public:
    // The samples of the file at `path` (interleaved frames at `rate`).
    void add(const std::string& path, DecodedSound sound) { files_[path] = std::move(sound); }
    size_t size() const { return files_.size(); }

    DecodeResult decode(const std::string& path, const DecodeLimit& limit, DecodedSound& out,
                        std::string& why) override;

private:
    std::unordered_map<std::string, DecodedSound> files_;
};

}  // namespace sb::web
