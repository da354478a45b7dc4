/*
 * Exports a rhythm's code as a WAV and a MIDI file that share one numbered name. The host is asked
 * for the folder, which is made if missing. Each try then looks for a free number and runs the
 * exporter once per file. It ends by reporting both names, by starting again because a name was
 * taken meanwhile, or by stopping with the exporter's reason.
 */
#include "app/beat_exports.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <sstream>

#include "app/export.hpp"

namespace sb {
namespace {

constexpr int kMostNames = 10000;
constexpr long long kExportLoops = 4;

bool stands(const std::string& path) {
    struct stat st {};
    // lstat() looks at a link itself, not at what it leads to. An error other than ENOENT counts
    // as standing too, so in a folder that cannot be searched no number is free.
    return ::lstat(path.c_str(), &st) == 0 || errno != ENOENT;
}

std::string name_of(int n) { return "stepbeat beat " + std::to_string(n); }

// The exporter's reason without its "stepbeat: " and its line end.
std::string reason(const std::string& said) {
    std::string line = said.substr(0, said.find('\n'));
    if (line.rfind("stepbeat: ", 0) == 0) line.erase(0, 10);
    return line;
}

}  // namespace

std::string free_export_name(const std::string& dir) {
    for (int n = 1; n <= kMostNames; ++n)
        if (!stands(dir + "/" + name_of(n) + ".wav") && !stands(dir + "/" + name_of(n) + ".mid")) return name_of(n);
    return "";
}

BeatExports::BeatExports(std::function<ExportPlace()> place, std::string data_dir, std::string builtin_sounds,
                         SoundDecoder& decoder, AudioFileWriter& writer, std::ostream& log)
    : place_(std::move(place)), data_dir_(std::move(data_dir)), builtin_(std::move(builtin_sounds)),
      decoder_(decoder), writer_(writer), log_(log) {}

ExportResult BeatExports::export_beat(const std::string& code) {
    const ExportPlace place = place_();
    std::error_code ec;
    std::filesystem::create_directories(place.dir, ec);
    if (ec) {
        log_ << "stepbeat: cannot make the folder " << place.dir << " for exports: " << ec.message() << "\n";
        return {"Not exported: no folder", {}};
    }
    ExportOptions o;
    o.source = ExportSource::code;
    o.code = code;
    o.loops = kExportLoops;
    o.seamless = true;
    o.keep_existing = true;
    // A name taken between the look and the rename is passed over for the next free one.
    for (int tries = 0; tries < kMostNames; ++tries) {
        const std::string name = free_export_name(place.dir);
        if (name.empty()) return {"Not exported: too many exports", {}};
        const std::string wav = place.dir + "/" + name + ".wav", mid = place.dir + "/" + name + ".mid";
        // Fresh streams for each try, so that a failure reports its own message and not one left
        // by an earlier try.
        std::ostringstream out, err;
        o.out = wav;
        int status = run_export(o, data_dir_, builtin_, decoder_, writer_, out, err);
        if (status == 0) {
            o.out = mid;
            status = run_export(o, data_dir_, builtin_, decoder_, writer_, out, err);
            // The pair keeps one number: the WAV goes with its MIDI file.
            if (status != 0) ::unlink(wav.c_str());
        }
        // Either file can lead here. When it was the MIDI name, the WAV is already gone, and the
        // folder is looked through again from 1.
        if (status == kExportNameTaken) continue;
        if (status != 0) {
            log_ << err.str();
            return {"Not exported: " + reason(err.str()), {}};
        }
        const std::string shown = place.shown.empty() ? "" : place.shown + "/";
        return {"Saved to " + shown + name + ".wav", {shown + name + ".wav", shown + name + ".mid"}};
    }
    return {"Not exported: every name was taken", {}};
}

}  // namespace sb
