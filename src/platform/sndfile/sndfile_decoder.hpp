// sndfile_decoder.hpp: SoundDecoder over libsndfile: WAV, FLAC, Ogg Vorbis and whatever
// else the installed library reads. No libsndfile header leaks out of this folder.
// It hands over one channel, the mean of the file's, averaged as it reads, so that a
// sound of 8 channels at 384 kHz costs its length and no more (30 s: 46 MB at most).
#pragma once

#include "platform/sound_file.hpp"

namespace sb {

class SndfileDecoder final : public SoundDecoder {
public:
    DecodeResult decode(const std::string& path, const DecodeLimit& limit, DecodedSound& out,
                        std::string& why) override;
    bool peak(const std::string& path, double& out, std::string& why) override;
};

}  // namespace sb
