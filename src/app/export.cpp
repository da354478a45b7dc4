#include "app/export.hpp"

#include <cmath>
#include <vector>

#include "app/session.hpp"
#include "model/tempo.hpp"
#include "platform/file_storage.hpp"
#include "platform/mixer.hpp"
#include "platform/pacer.hpp"
#include "sounds/sound_bank.hpp"

namespace sb {
namespace {

// Plays go to the mixer at the onset sample of the frame being run.
class OfflineAudio final : public Audio {
public:
    explicit OfflineAudio(Mixer& m) : mixer_(m) {}
    void play(int asset) override {
        if (rendering) mixer_.play(asset, onset);
    }
    int64_t onset = 0;
    bool rendering = false;

private:
    Mixer& mixer_;
};

bool write_wav(AudioFileWriter& writer, const std::string& path, const std::vector<float>& stereo, int rate,
               std::ostream& err) {
    std::string why;
    if (!writer.open(path, rate, 2, why)) {
        err << "stepbeat: cannot write " << path << ": " << why << "\n";
        return false;
    }
    const bool wrote = writer.write(stereo.data(), stereo.size() / 2, why);
    std::string close_why;
    const bool closed = writer.close(close_why);
    if (!wrote || !closed) {
        err << "stepbeat: writing " << path << " failed (" << (wrote ? close_why : why) << ")\n";
        return false;
    }
    return true;
}

}  // namespace

int run_export(const ExportOptions& opt, const std::string& data_dir, const std::string& builtin_sounds,
               SoundDecoder& decoder, AudioFileWriter& writer, std::ostream& err) {
    Script script;
    if (!load_run_script(opt.script, script, err)) return 2;
    FileStorage storage(data_dir, err);
    SoundBank bank;
    if (!load_sound_bank(decoder, builtin_sounds, storage.dir() + "/sounds", opt.rate, bank, err)) {
        err << "stepbeat: the sound bank could not be loaded\n";
        return 1;
    }
    Mixer mixer(opt.rate, 2);
    for (int asset = 0; asset < kAssetCount; ++asset)
        mixer.set_sound(asset, std::move(bank.sounds[static_cast<size_t>(asset)].samples));

    OfflineAudio audio(mixer);
    HeadlessSession run(&audio, storage, script, opt.script);
    NullCanvas canvas;
    FrameOutput frame_out;
    const auto step = [&]() {
        if (run.frame(canvas, frame_out)) return true;
        err << "stepbeat: " << run.session().error() << "\n";
        return false;
    };

    run.start();
    App& app = run.app();
    // The start-up screen is silent: run it, then render from main_r's first frame.
    while (app.world().name() != "main_r")
        if (!step()) return 1;
    if (tempo_level_valid(opt.tempo)) {
        app.state().frame_rate = frame_rate_of_level(opt.tempo);
        app.state().speedb = opt.tempo;
    }
    const double loop_frames = std::ceil(app.state().ending / 16);
    const long long frames = opt.loops >= 0 ? static_cast<long long>(static_cast<double>(opt.loops) * std::max(1.0, loop_frames)) : -1;
    const double seconds = opt.loops >= 0 ? -1 : (opt.seconds >= 0 ? opt.seconds : 10);

    std::vector<float> out;
    audio.rendering = true;
    double start = 0;  // the ideal start of the frame about to run, in samples
    for (long long n = 0;; ++n) {
        if (frames >= 0 ? n >= frames : start >= seconds * opt.rate) break;
        audio.onset = onset_sample(start, 0);
        if (!step()) return 1;
        start += opt.rate / app.frame_rate();
        const auto upto = static_cast<size_t>(std::llround(start));
        const size_t have = out.size() / 2;
        if (upto > have) {
            out.resize(upto * 2);
            mixer.mix(out.data() + have * 2, upto - have);
        }
    }
    // Let the last voices ring out.
    while (mixer.sounding() > 0 && out.size() / 2 < static_cast<size_t>(start) + 10 * static_cast<size_t>(opt.rate)) {
        const size_t have = out.size() / 2;
        out.resize((have + 512) * 2);
        mixer.mix(out.data() + have * 2, 512);
    }
    return write_wav(writer, opt.out, out, opt.rate, err) ? 0 : 1;
}

}  // namespace sb
