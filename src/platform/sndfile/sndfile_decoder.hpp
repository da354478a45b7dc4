// sndfile_decoder.hpp: SoundDecoder over libsndfile: WAV, FLAC, Ogg Vorbis and whatever
// else the installed library reads. No libsndfile header leaks out of this folder.
#pragma once

#include "platform/sound_file.hpp"

namespace sb {

class SndfileDecoder final : public SoundDecoder {
public:
    DecodeResult decode(const std::string& path, const DecodeLimit& limit, DecodedSound& out,
                        std::string& why) override;
};

}  // namespace sb
