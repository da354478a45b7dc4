// web_sounds.hpp: sound files in the browser. The page makes the built-in sounds itself
// (the generator in a worker) or decodes a file (decodeAudioData), then hands the samples
// over by path; decode() gives them out as a file decoder would.
#pragma once

#include <string>
#include <unordered_map>

#include "platform/sound_file.hpp"

namespace sb::web {

class DecodedFiles final : public SoundDecoder {
public:
    // The samples of the file at `path` (interleaved frames at `rate`).
    void add(const std::string& path, DecodedSound sound) { files_[path] = std::move(sound); }
    // Forgets the file at `path` (its samples were taken).
    void drop(const std::string& path) { files_.erase(path); }
    size_t size() const { return files_.size(); }

    DecodeResult decode(const std::string& path, const DecodeLimit& limit, DecodedSound& out,
                        std::string& why) override;

private:
    std::unordered_map<std::string, DecodedSound> files_;
};

}  // namespace sb::web
