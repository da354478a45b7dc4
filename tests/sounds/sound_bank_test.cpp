// The loader against fixture files written by the tests themselves.
#include "sounds/sound_bank.hpp"

#include <gtest/gtest.h>
#include <sndfile.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr double kPi = 3.14159265358979323846;

bool write_sound(const fs::path& p, int format, int rate, int channels, const std::vector<float>& interleaved) {
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = channels;
    info.format = format;
    SNDFILE* f = sf_open(p.c_str(), SFM_WRITE, &info);
    if (!f) return false;
    sf_command(f, SFC_SET_CLIPPING, nullptr, SF_TRUE);
    sf_writef_float(f, interleaved.data(), static_cast<sf_count_t>(interleaved.size() / static_cast<std::size_t>(channels)));
    return sf_close(f) == 0;
}

// Built-in sound i is a constant level (i + 1) / 100 for 100 + i samples: easy to tell apart.
float builtin_level(std::size_t i) { return static_cast<float>(i + 1) / 100.0f; }

class SoundBankTest : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = fs::temp_directory_path() /
                ("stepbeat_bank_" + std::to_string(::getpid()) + "_" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root_);
        fs::create_directories(builtin());
        fs::create_directories(user());
        for (std::size_t i = 0; i < 51; ++i) {
            const std::string name = i == 50 ? "bells.wav" : "snd" + std::to_string(i + 1) + ".wav";
            ASSERT_TRUE(write_sound(builtin() / name, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 1,
                                    std::vector<float>(100 + i, builtin_level(i))));
        }
    }
    void TearDown() override { fs::remove_all(root_); }

    fs::path builtin() const { return root_ / "builtin"; }
    fs::path user() const { return root_ / "user"; }

    static void expect_builtin(const sb::SoundBank& bank, std::size_t i) {
        SCOPED_TRACE(i);
        ASSERT_EQ(bank.sounds[i].samples.size(), 100 + i);
        EXPECT_NEAR(bank.sounds[i].samples[50], builtin_level(i), 1e-4);
    }

    fs::path root_;
};

std::size_t lines(const std::string& s) {
    std::size_t n = 0;
    for (char c : s) n += c == '\n';
    return n;
}

TEST_F(SoundBankTest, BuiltinsLoadWhenThereIsNoUserFolder) {
    for (const std::string& user_dir : {std::string(), (root_ / "nowhere").string(), user().string()}) {
        SCOPED_TRACE(user_dir);
        sb::SoundBank bank;
        std::ostringstream log;
        ASSERT_TRUE(sb::load_sound_bank(builtin().string(), user_dir, 44100, bank, log));
        EXPECT_EQ(log.str(), "");
        EXPECT_EQ(bank.rate, 44100);
        for (std::size_t i = 0; i < 51; ++i) expect_builtin(bank, i);
    }
}

TEST_F(SoundBankTest, UserFilesReplaceBuiltinsAndBadOnesAreSkipped) {
    // snd5: a plain replacement.
    ASSERT_TRUE(write_sound(user() / "snd5.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 1,
                            std::vector<float>(300, 0.9f)));
    // snd7: not audio at all.
    std::ofstream(user() / "snd7.wav") << "this is not a sound file";
    // snd9: stereo FLAC at 48 kHz, a 1 kHz tone at 0.5 left and 0.3 right.
    std::vector<float> stereo;
    for (int n = 0; n < 4800; ++n) {
        const auto s = static_cast<float>(std::sin(2 * kPi * 1000.0 * n / 48000.0));
        stereo.push_back(0.5f * s);
        stereo.push_back(0.3f * s);
    }
    ASSERT_TRUE(write_sound(user() / "snd9.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 48000, 2, stereo));
    // bells: an Ogg Vorbis replacement.
    std::vector<float> tone(22050);
    for (std::size_t n = 0; n < tone.size(); ++n) tone[n] = static_cast<float>(0.5 * std::sin(2 * kPi * 660.0 * static_cast<double>(n) / 44100.0));
    ASSERT_TRUE(write_sound(user() / "bells.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 44100, 1, tone));

    sb::SoundBank bank;
    std::ostringstream log;
    ASSERT_TRUE(sb::load_sound_bank(builtin().string(), user().string(), 44100, bank, log));

    EXPECT_EQ(lines(log.str()), 1u) << log.str();
    EXPECT_NE(log.str().find("snd7.wav"), std::string::npos) << log.str();
    expect_builtin(bank, 6);

    ASSERT_EQ(bank.sounds[4].samples.size(), 300u);
    EXPECT_NEAR(bank.sounds[4].samples[150], 0.9f, 1e-4);

    // Downmixed to the mean of the channels (0.4 amplitude) and resampled to 4410 samples
    // that still hold a 1 kHz tone.
    const auto& s9 = bank.sounds[8].samples;
    ASSERT_EQ(s9.size(), 4410u);
    double err = 0;
    for (std::size_t n = 200; n < 4200; ++n)
        err = std::max(err, std::fabs(s9[n] - 0.4 * std::sin(2 * kPi * 1000.0 * static_cast<double>(n) / 44100.0)));
    EXPECT_LT(err, 2e-3);

    const auto& bells = bank.sounds[50].samples;
    ASSERT_NEAR(static_cast<double>(bells.size()), 22050.0, 2000.0);
    double sq = 0;
    for (std::size_t n = 2000; n < 20000; ++n) sq += bells[n] * bells[n];
    EXPECT_NEAR(std::sqrt(sq / 18000.0), 0.5 / std::sqrt(2.0), 0.03);

    for (std::size_t i : {0u, 3u, 5u, 9u, 49u}) expect_builtin(bank, i);
}

TEST_F(SoundBankTest, AnUnreadableWavFallsBackToTheFlacBesideIt) {
    std::ofstream(user() / "snd3.wav") << "garbage";
    ASSERT_TRUE(write_sound(user() / "snd3.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 44100, 1,
                            std::vector<float>(200, -0.5f)));
    sb::SoundBank bank;
    std::ostringstream log;
    ASSERT_TRUE(sb::load_sound_bank(builtin().string(), user().string(), 44100, bank, log));
    EXPECT_EQ(lines(log.str()), 1u) << log.str();
    ASSERT_EQ(bank.sounds[2].samples.size(), 200u);
    EXPECT_NEAR(bank.sounds[2].samples[100], -0.5f, 1e-4);
}

TEST_F(SoundBankTest, MissingOrBrokenBuiltinsFailAndAreNamed) {
    fs::remove(builtin() / "snd12.wav");
    std::ofstream(builtin() / "bells.wav", std::ios::trunc) << "broken";
    sb::SoundBank bank;
    std::ostringstream log;
    EXPECT_FALSE(sb::load_sound_bank(builtin().string(), user().string(), 44100, bank, log));
    EXPECT_NE(log.str().find("snd12.wav"), std::string::npos) << log.str();
    EXPECT_NE(log.str().find("bells.wav"), std::string::npos) << log.str();
    EXPECT_EQ(lines(log.str()), 2u) << log.str();
    expect_builtin(bank, 10);
}

TEST_F(SoundBankTest, AnOverlongUserSoundIsCutAtThirtySeconds) {
    // 40 s at an unusual rate: cut to 30 s, then converted.
    ASSERT_TRUE(write_sound(user() / "snd7.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1000, 1,
                            std::vector<float>(40 * 1000, 0.25f)));
    sb::SoundBank bank;
    std::ostringstream log;
    ASSERT_TRUE(sb::load_sound_bank(builtin().string(), user().string(), 8000, bank, log));
    EXPECT_NEAR(static_cast<double>(bank.sounds[6].samples.size()), 30 * 8000, 16);
    EXPECT_NE(log.str().find("snd7.wav is longer than 30 s"), std::string::npos) << log.str();
}

TEST_F(SoundBankTest, ConvertsToTheRequestedRate) {
    sb::SoundBank bank;
    std::ostringstream log;
    ASSERT_TRUE(sb::load_sound_bank(builtin().string(), "", 22050, bank, log));
    EXPECT_EQ(bank.rate, 22050);
    for (std::size_t i : {0u, 1u, 50u}) {
        SCOPED_TRACE(i);
        EXPECT_EQ(bank.sounds[i].samples.size(), static_cast<std::size_t>(std::llround((100.0 + static_cast<double>(i)) / 2)));
    }
}

}  // namespace
