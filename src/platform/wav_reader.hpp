// wav_reader.hpp: a SoundDecoder for the WAV files the app's own sound generator writes
// (16-bit PCM, RIFF, any rate, one or more channels), read by the core itself: a host
// without libsndfile (the page) then hands the exporter the very samples the desktop's
// decoder gives, so that both export the same bytes. Samples are s / 32768 as libsndfile
// reads them, the channels averaged into one as the desktop's decoder averages them.
// Anything else (another encoding, a damaged file) is unreadable, with a reason.
#pragma once

#include "platform/sound_file.hpp"

namespace sb {

class PcmWavDecoder final : public SoundDecoder {
public:
    DecodeResult decode(const std::string& path, const DecodeLimit& limit, DecodedSound& out,
                        std::string& why) override;
};

}  // namespace sb
