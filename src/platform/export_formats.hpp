// export_formats.hpp: the files `stepbeat export OUT` writes, one row each, named by OUT's
// extension. The exporter, its messages, the usage line and --help read this table; the
// writers read only the encoding a row asks of them (AudioFileFormat).
#pragma once

#include <array>
#include <cctype>
#include <string>
#include <string_view>

#include "platform/sound_file.hpp"

namespace sb {

// What makes the file: the mixer's samples, or one MIDI note a play.
enum class ExportSink { audio, midi };

struct ExportFormat {
    const char* ext;          // ".wav": OUT's extension, in any case
    ExportSink sink;
    AudioFileFormat encoding;  // audio: what the writer is asked for (.wav's core writer: wav16)
    // Lossy: a decoder's output overshoots the samples it was given, so the file is mixed
    // once to measure its true peak and written lowered to -1 dBTP, read back and lowered
    // again while it still decodes past full scale; the summary gives its true peak.
    bool headroom;
    const char* seamless_note;  // said after a seamless file's summary, or ""
};

inline constexpr std::array kExportFormats = {
    ExportFormat{".wav", ExportSink::audio, AudioFileFormat::wav16, false, ""},
    ExportFormat{".flac", ExportSink::audio, AudioFileFormat::flac, false, ""},
    ExportFormat{".ogg", ExportSink::audio, AudioFileFormat::ogg_vorbis, true, ""},
    ExportFormat{".opus", ExportSink::audio, AudioFileFormat::opus, true, ""},
    ExportFormat{".mp3", ExportSink::audio, AudioFileFormat::mp3, true,
                 " (seamless only in players that read the MP3's gapless header: others add the encoder's"
                 " delay and padding at every repeat)"},
    ExportFormat{".mid", ExportSink::midi, AudioFileFormat::wav16, false, ""},
};

// The row of an extension (".wav", in any case), or nullptr.
inline const ExportFormat* export_format_with(std::string_view ext) {
    for (const ExportFormat& f : kExportFormats) {
        const std::string_view own = f.ext;
        bool same = ext.size() == own.size();
        for (size_t i = 0; i < own.size() && same; ++i)
            same = std::tolower(static_cast<unsigned char>(ext[i])) == own[i];
        if (same) return &f;
    }
    return nullptr;
}

// The extensions in table order, for messages: ".wav, .flac, ... or .mid" with last = " or ",
// ".wav, .flac, ..., .mid" with last = ", "; `from` leaves out the first rows.
inline std::string export_extensions(const char* last, size_t from = 0) {
    std::string out;
    for (size_t i = from; i < kExportFormats.size(); ++i)
        out += (i == from ? "" : i + 1 == kExportFormats.size() ? last : ", ") + std::string(kExportFormats[i].ext);
    return out;
}

}  // namespace sb
