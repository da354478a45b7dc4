// Offline export: onsets land on the sample of their frame's ideal start at every
// tempo, and a failed write is reported.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/export.hpp"
#include "platform/sndfile/sndfile_decoder.hpp"
#include "platform/sndfile/sndfile_writer.hpp"
#include "support/harness.hpp"

namespace sb {
namespace {

#ifndef STEPBEAT_SOUNDS_DIR
#error "STEPBEAT_SOUNDS_DIR must name the built-in sound folder"
#endif

std::vector<float> read_left(const std::string& path, int& rate) {
    SF_INFO info{};
    SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
    if (!f) return {};
    std::vector<float> all(static_cast<size_t>(info.frames * info.channels));
    sf_readf_float(f, all.data(), info.frames);
    sf_close(f);
    rate = info.samplerate;
    std::vector<float> left(static_cast<size_t>(info.frames));
    for (size_t i = 0; i < left.size(); ++i) left[i] = all[i * static_cast<size_t>(info.channels)];
    return left;
}

// A 20 ms click at full level on its first sample: easy to find to the sample.
void write_click(const std::string& path) {
    SF_INFO info{};
    info.samplerate = 48000;
    info.channels = 1;
    info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
    ASSERT_NE(f, nullptr);
    std::vector<float> s(960);
    for (size_t i = 0; i < s.size(); ++i) s[i] = static_cast<float>(std::exp(-static_cast<double>(i) / 80.0));
    sf_writef_float(f, s.data(), static_cast<sf_count_t>(s.size()));
    sf_close(f);
}

struct Export : ::testing::Test {
    test::TempDir dir;
    SndfileDecoder decoder;
    SndfileWriter writer;
    std::string data() { return dir.path() + "/data"; }
    void SetUp() override {
        std::filesystem::create_directories(data() + "/sounds");
        write_click(data() + "/sounds/snd3.wav");  // track 1's sound
        std::ofstream script(dir.path() + "/steps.txt");
        for (int s = 1; s <= 10; ++s) script << 50 + 2 * s << " tap obj" << s << "\n";
    }
};

TEST_F(Export, EveryStepIntervalIsTheIdealToTheSampleAtEveryTempo) {
    for (int level : {1, 5, 10}) {
        ExportOptions o;
        o.out = dir.path() + "/out" + std::to_string(level) + ".wav";
        o.script = dir.path() + "/steps.txt";
        o.loops = 4;
        o.tempo = level;
        std::ostringstream err;
        ASSERT_EQ(run_export(o, data(), STEPBEAT_SOUNDS_DIR, decoder, writer, err), 0) << err.str();
        int rate = 0;
        const std::vector<float> x = read_left(o.out, rate);
        ASSERT_EQ(rate, 48000);
        const double fps = 5.0 * (level + 1);
        const double ideal = 8 * 48000 / fps;
        std::vector<size_t> onsets;
        size_t quiet = 1000;
        for (size_t i = 0; i < x.size(); ++i) {
            if (std::fabs(x[i]) > 0.05f && quiet >= 400) onsets.push_back(i);
            quiet = std::fabs(x[i]) > 0.001f ? 0 : quiet + 1;
        }
        // Loop 1 has the steps switched on one by one; loops 2 to 4 hold all ten.
        const double loop = 80 * 48000 / fps;
        std::vector<size_t> steady;
        for (size_t s : onsets)
            if (static_cast<double>(s) >= loop) steady.push_back(s);
        ASSERT_EQ(steady.size(), 30u) << "level " << level;
        for (size_t i = 1; i < steady.size(); ++i)
            EXPECT_LE(std::fabs(static_cast<double>(steady[i] - steady[i - 1]) - ideal), 1.0)
                << "level " << level << " interval " << i;
        // The first step of loop 2 sounds in its frame 4: at the frame's ideal start.
        EXPECT_EQ(steady[0], static_cast<size_t>(std::llround((80 + 4) * 48000 / fps))) << "level " << level;
    }
}

TEST_F(Export, AFailedWriteIsReported) {
    ExportOptions o;
    o.out = dir.path() + "/no/such/dir/out.wav";
    o.seconds = 1;
    std::ostringstream err;
    EXPECT_EQ(run_export(o, data(), STEPBEAT_SOUNDS_DIR, decoder, writer, err), 1);
    EXPECT_NE(err.str().find("cannot write"), std::string::npos) << err.str();
}

}  // namespace
}  // namespace sb
