// exports.hpp: writing the rhythm on the grid out as files the user keeps (a seamless
// WAV of four loops and a MIDI file), wherever the platform keeps such files: the
// desktop's music folder, a headless run's data directory, the page's downloads.
#pragma once

#include <string>
#include <vector>

namespace sb {

struct ExportResult {
    std::string said;                  // what happened, in a few words for the user
    std::vector<std::string> written;  // the files, as the trace names them; none on failure
};

class Exports {
public:
    virtual ~Exports() = default;
    // code: the rhythm as a beat code (saves/beat_code.hpp).
    virtual ExportResult export_beat(const std::string& code) = 0;
};

}  // namespace sb
