// frame_bench.cpp: what one frame of the core costs (every step on, so the playhead
// compares and plays the most it can), what painting every image costs at start-up
// and after a resize, what the mixer costs per device buffer with many voices, and what
// loading the sound bank costs at start-up. Figures only; nothing here is a test.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>
#include <sstream>

#include "app/app.hpp"
#include "platform/file_storage.hpp"
#include "platform/headless/headless_services.hpp"
#include "platform/mixer.hpp"
#include "model/step_ids.hpp"
#include "platform/sndfile/sndfile_decoder.hpp"
#include "platform/sndfile/sndfile_writer.hpp"
#include "shell/art.hpp"
#include "shell/app_image_table.hpp"
#include "sounds/resample.hpp"
#include "sounds/sound_bank.hpp"
#include "sounds/sound_table.hpp"

namespace {

// Takes every draw call and keeps nothing, as a window's canvas takes them: the drawing
// phase runs in full.
class DiscardingCanvas final : public sb::Canvas {
public:
    void begin(double, double) override {}
    void image(const std::string& name, double, double, double) override { benchmark::DoNotOptimize(name.data()); }
    void text(const sb::TextStyle&, double, double, const std::string& t) override { benchmark::DoNotOptimize(t.data()); }
    void end() override {}
};

template <class C>
struct Rig {
    sb::CallLog log;
    sb::RecordingAudio audio;
    sb::FileStorage storage{"/tmp/stepbeat-bench-data"};
    sb::ScriptedPrompt prompt{log};
    sb::RecordingLinks links{log};
    sb::RecordingAds ads{log};
    sb::FixedDisplay display{1280, 720};
    sb::Services services{audio, storage, prompt, links, ads, display};
    sb::App app{services};
    C canvas;
};

template <class C>
void frame(benchmark::State& state) {
    Rig<C> r;
    r.app.start();
    while (r.app.world().name() != "main_r") r.app.frame(r.canvas);
    for (int id : sb::kStepIds) r.app.state().r[static_cast<size_t>(id)] = 1;
    for (auto _ : state) {
        r.app.frame(r.canvas);
        benchmark::DoNotOptimize(r.audio.plays.data());
        r.audio.plays.clear();
    }
}

// Arg 1: drawn, as in the window; 0: on a canvas that draws nothing, as an export runs.
void BM_Frame(benchmark::State& state) {
    if (state.range(0) == 0) return frame<sb::NullCanvas>(state);
    frame<DiscardingCanvas>(state);
}
BENCHMARK(BM_Frame)->Arg(1)->Arg(0);

void BM_PaintAllImages(benchmark::State& state) {
    const double scale = static_cast<double>(state.range(0)) / 100.0;
    for (auto _ : state)
        for (const auto& d : sb::art::image_defs()) benchmark::DoNotOptimize(sb::art::paint(d, scale).rgba.data());
}
BENCHMARK(BM_PaintAllImages)->Arg(100)->Arg(200)->Unit(benchmark::kMillisecond);

void BM_Mix512(benchmark::State& state) {
    const auto voices = static_cast<int>(state.range(0));
    sb::Mixer m(48000, 2);
    m.set_sound(0, std::vector<float>(48000 * 3, 0.1f));  // a 3 s sound
    std::vector<float> out(512 * 2);
    for (int i = 0; i < voices; ++i) m.play(0, 0);
    m.mix(out.data(), 512);
    for (auto _ : state) {
        m.mix(out.data(), 512);
        benchmark::DoNotOptimize(out.data());
        if (m.sounding() < static_cast<size_t>(voices)) {
            state.PauseTiming();
            for (size_t i = m.sounding(); i < static_cast<size_t>(voices); ++i) m.play(0, m.time());
            m.mix(out.data(), 512);
            state.ResumeTiming();
        }
    }
}
BENCHMARK(BM_Mix512)->Arg(1)->Arg(30)->Arg(256);

// Arg 0: the built-in bank as the build wrote it, at the mixer's rate, with no user sounds:
// what every start of the app and every export pays before its first frame. Arg 1: every
// sound replaced by a user file at 44.1 kHz (the built-ins, converted), so all 51 are
// converted on the way in.
void BM_LoadSoundBank(benchmark::State& state) {
    sb::SndfileDecoder decoder;
    std::string user;
    if (state.range(0) == 1) {
        user = "/tmp/stepbeat-bench-user-sounds";
        std::filesystem::create_directories(user);
        sb::SndfileWriter writer;
        for (int a = 0; a < sb::kAssetCount; ++a) {
            const std::string name(sb::asset_name(a));
            sb::DecodedSound s;
            std::string why;
            bool ok = decoder.decode(std::string(STEPBEAT_SOUNDS_DIR) + "/" + name + ".wav", {}, s, why) ==
                      sb::DecodeResult::ok;
            const std::vector<float> at44 = ok ? sb::resample(s.samples, s.rate, 44100) : std::vector<float>{};
            ok = ok && writer.open(user + "/" + name + ".wav", 44100, 1, sb::AudioFileFormat::wav16, why) &&
                 writer.write(at44.data(), at44.size(), why) && writer.close(why);
            if (!ok) {
                state.SkipWithError(why.c_str());
                return;
            }
        }
    }
    for (auto _ : state) {
        sb::SoundBank bank;
        std::ostringstream log;
        if (!sb::load_sound_bank(decoder, STEPBEAT_SOUNDS_DIR, user, 48000, bank, log)) {
            state.SkipWithError(log.str().c_str());
            break;
        }
        benchmark::DoNotOptimize(bank.sounds[0].samples.data());
    }
}
BENCHMARK(BM_LoadSoundBank)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
