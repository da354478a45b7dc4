// beat_exports.hpp: the saves screen's export on any host: the rhythm's code exported
// by the same exporter as `stepbeat export OUT --code CODE --loops 4 --seamless`, once as
// a WAV and once as a MIDI file, into the folder the host gives, under the first name
// "stepbeat beat N" of which neither file exists. A file that stands there, or appears
// while the export runs, is never replaced: the next number is taken instead.
#pragma once

#include <functional>
#include <ostream>
#include <string>

#include "platform/exports.hpp"
#include "platform/sound_file.hpp"

namespace sb {

// Where exports go: a directory (made if missing), and how the user is told of it
// ("Music", "exports").
struct ExportPlace {
    std::string dir;
    std::string shown;
};

// "stepbeat beat N" for the first N from 1 for which neither N.wav nor N.mid stands in
// dir (a link that leads nowhere counts as standing); "" when ten thousand are taken.
std::string free_export_name(const std::string& dir);

class BeatExports final : public Exports {
public:
    // place: asked at each export, so that a folder made meanwhile is found.
    BeatExports(std::function<ExportPlace()> place, std::string data_dir, std::string builtin_sounds,
                SoundDecoder& decoder, AudioFileWriter& writer, std::ostream& log);
    ExportResult export_beat(const std::string& code) override;

private:
    std::function<ExportPlace()> place_;
    std::string data_dir_, builtin_;
    SoundDecoder& decoder_;
    AudioFileWriter& writer_;
    std::ostream& log_;
};

}  // namespace sb
