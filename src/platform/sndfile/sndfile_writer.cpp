/*
 * Writes interleaved float frames to an audio file through libsndfile. open() maps the requested
 * format to a libsndfile code, has the library check it against the rate and channel count, then
 * creates the file. file_ is set exactly while a handle is open, and the other calls test it
 * first. write() hands floats straight to the library, except for 16-bit WAV and RF64, which it
 * converts itself. close() gives the verdict and drops the state either way, so the object can
 * open another file.
 */
#include "platform/sndfile/sndfile_writer.hpp"

#include "platform/wav_writer.hpp"

#include <sndfile.h>

#include <algorithm>
#include <vector>


namespace sb {

// Defined here so that the header needs no sndfile.h. Destroying a File does not close its handle:
// close() and the destructor do that themselves.
struct SndfileWriter::File {
    SNDFILE* handle = nullptr;
    int channels = 0;
    bool pcm16 = false;
    std::vector<short> pcm;  // a block converted here, for the 16-bit formats
};

SndfileWriter::SndfileWriter() = default;

SndfileWriter::~SndfileWriter() {
    if (file_) sf_close(file_->handle);
}

namespace {

// The encodings the export table's rows ask for (platform/export_formats.hpp), and RF64
// for a WAV past 4 GB; Export.EveryFormatIsTheOneItsExtensionNames reads each row's file
// back.
int sf_format_of(AudioFileFormat f) {
    switch (f) {
        case AudioFileFormat::wav16: return SF_FORMAT_WAV | SF_FORMAT_PCM_16;
        case AudioFileFormat::rf64_16: return SF_FORMAT_RF64 | SF_FORMAT_PCM_16;
        case AudioFileFormat::flac: return SF_FORMAT_FLAC | SF_FORMAT_PCM_24;
        case AudioFileFormat::ogg_vorbis: return SF_FORMAT_OGG | SF_FORMAT_VORBIS;
        case AudioFileFormat::opus: return SF_FORMAT_OGG | SF_FORMAT_OPUS;
        case AudioFileFormat::mp3: return SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III;
    }
    // Reached only by a value outside the enum; 0 is no libsndfile format, so the check in open()
    // refuses it.
    return 0;
}

}  // namespace

bool SndfileWriter::open(const std::string& path, int rate, int channels, AudioFileFormat format, std::string& why) {
    if (file_) {
        why = "a file is already open";
        return false;
    }
    if (rate <= 0 || channels <= 0) {
        why = "invalid rate or channel count";
        return false;
    }
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = channels;
    info.format = sf_format_of(format);
    // Checked before sf_open, which truncates: a refused combination leaves an existing file at
    // path untouched.
    if (!sf_format_check(&info)) {
        why = "this build of libsndfile cannot write that format at " + std::to_string(rate) + " Hz, " +
              std::to_string(channels) + " channels";
        return false;
    }
    SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!f) {
        why = sf_strerror(nullptr);
        return false;
    }
    // This matters for the float path, such as 24-bit FLAC; 16-bit samples are already clipped by
    // to_pcm16.
    sf_command(f, SFC_SET_CLIPPING, nullptr, SF_TRUE);
    const bool pcm16 = format == AudioFileFormat::wav16 || format == AudioFileFormat::rf64_16;
    file_ = std::make_unique<File>(File{f, channels, pcm16, {}});
    return true;
}

bool SndfileWriter::write(const float* interleaved, std::size_t frames, std::string& why) {
    if (!file_) {
        why = "no file is open";
        return false;
    }
    if (!file_->pcm16) {
        const auto want = static_cast<sf_count_t>(frames);
        if (sf_writef_float(file_->handle, interleaved, want) != want) {
            why = sf_strerror(file_->handle);
            return false;
        }
        return true;
    }
    // libsndfile's own conversion (scaled by 32768, clipped, rounded to even), the core's
    // loop over whole blocks (platform/wav_writer.hpp): its per-sample conversion and many
    // small writes were most of the cost of writing a WAV.
    const auto ch = static_cast<std::size_t>(file_->channels);
    // Counted in frames, it bounds pcm however large the call: 40000 frames go out as 16384, 16384
    // and 7232.
    constexpr std::size_t kChunk = 16384;
    file_->pcm.resize(kChunk * ch);
    for (std::size_t done = 0; done < frames;) {
        const std::size_t n = std::min(kChunk, frames - done);
        to_pcm16(interleaved + done * ch, file_->pcm.data(), n * ch);
        if (sf_writef_short(file_->handle, file_->pcm.data(), static_cast<sf_count_t>(n)) != static_cast<sf_count_t>(n)) {
            why = sf_strerror(file_->handle);
            return false;
        }
        done += n;
    }
    return true;
}

bool SndfileWriter::close(std::string& why) {
    if (!file_) {
        why = "no file is open";
        return false;
    }
    // sf_close frees the handle even when it reports an error, so file_ is reset before err is
    // looked at; otherwise the destructor would close it twice. The text then comes from the error
    // code, as there is no handle left to ask.
    const int err = sf_close(file_->handle);
    file_.reset();
    if (err != 0) {
        why = sf_error_number(err);
        return false;
    }
    return true;
}

}  // namespace sb
