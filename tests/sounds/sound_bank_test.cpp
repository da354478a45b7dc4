// The loader against fixture files written by the tests themselves.
#include "sounds/sound_bank.hpp"

#include "platform/sndfile/sndfile_decoder.hpp"
#include "sounds/sound_table.hpp"

#include <gtest/gtest.h>
#include <limits>
#include <sys/stat.h>
#include <sndfile.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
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
    sb::SndfileDecoder decoder_;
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
        ASSERT_TRUE(sb::load_sound_bank(decoder_, builtin().string(), user_dir, 44100, bank, log));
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
    ASSERT_TRUE(sb::load_sound_bank(decoder_, builtin().string(), user().string(), 44100, bank, log));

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
    ASSERT_TRUE(sb::load_sound_bank(decoder_, builtin().string(), user().string(), 44100, bank, log));
    EXPECT_EQ(lines(log.str()), 1u) << log.str();
    ASSERT_EQ(bank.sounds[2].samples.size(), 200u);
    EXPECT_NEAR(bank.sounds[2].samples[100], -0.5f, 1e-4);
}

TEST_F(SoundBankTest, AMissingOrBrokenBuiltinIsNamedAndIsTheOnlyOneSilent) {
    fs::remove(builtin() / "snd12.wav");
    std::ofstream(builtin() / "bells.wav", std::ios::trunc) << "broken";
    sb::SoundBank bank;
    std::ostringstream log;
    EXPECT_TRUE(sb::load_sound_bank(decoder_, builtin().string(), user().string(), 44100, bank, log));
    EXPECT_NE(log.str().find("snd12.wav is missing or unreadable"), std::string::npos) << log.str();
    EXPECT_NE(log.str().find("bells.wav"), std::string::npos) << log.str();
    EXPECT_EQ(lines(log.str()), 2u) << log.str();
    EXPECT_TRUE(bank.sounds[11].samples.empty());
    EXPECT_TRUE(bank.sounds[sb::kBells].samples.empty());
    for (std::size_t i : {0u, 10u, 12u, 49u}) expect_builtin(bank, i);
}

TEST_F(SoundBankTest, UserSoundsThatAreNoRegularFileOrNoNumbersAreSaidAndNeverPlayed) {
    // A directory, a FIFO, a link to a device and a link loop stand where user sounds go.
    fs::create_directory(user() / "snd1.wav");
    ASSERT_EQ(mkfifo((user() / "snd2.wav").c_str(), 0644), 0);
    fs::create_symlink("/dev/zero", user() / "snd3.wav");
    fs::create_symlink(user() / "snd4.wav", user() / "snd4.wav");
    // Not-a-number and infinite samples in a float WAV.
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    ASSERT_TRUE(write_sound(user() / "snd5.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 44100, 1,
                            {0.5f, nan, inf, -inf, 0.25f}));
    sb::SoundBank bank;
    std::ostringstream log;
    ASSERT_TRUE(sb::load_sound_bank(decoder_, builtin().string(), user().string(), 44100, bank, log));
    for (const char* n : {"snd1.wav", "snd2.wav", "snd3.wav", "snd4.wav"})
        EXPECT_NE(log.str().find(std::string("cannot read user sound ") + (user() / n).string()), std::string::npos)
            << n << "\n" << log.str();
    for (std::size_t i : {0u, 1u, 2u, 3u}) expect_builtin(bank, i);  // the built-in plays instead
    EXPECT_NE(log.str().find("snd5 has 3 samples that are not finite"), std::string::npos) << log.str();
    EXPECT_EQ(bank.sounds[4].samples, (std::vector<float>{0.5f, 0, 0, 0, 0.25f}));
}

TEST_F(SoundBankTest, AnOverlongUserSoundIsCutAtThirtySeconds) {
    // 40 s at an unusual rate: cut to 30 s, then converted.
    ASSERT_TRUE(write_sound(user() / "snd7.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 8001, 1,
                            std::vector<float>(40 * 8001, 0.25f)));
    sb::SoundBank bank;
    std::ostringstream log;
    ASSERT_TRUE(sb::load_sound_bank(decoder_, builtin().string(), user().string(), 16000, bank, log));
    EXPECT_NEAR(static_cast<double>(bank.sounds[6].samples.size()), 30 * 16000, 16);
    EXPECT_NE(log.str().find("snd7.wav is longer than 30 s; cut there\n"), std::string::npos) << log.str();
    EXPECT_EQ(lines(log.str()), 1u) << log.str();
}

// Streams of PCM frames written block by block, so that a long file of many channels
// never stands whole in memory: channel c holds `early[c]` before `switch_at` seconds
// and `late[c]` from then on.
bool write_levels(const fs::path& p, int format, int rate, double seconds, double switch_at,
                  const std::vector<float>& early, const std::vector<float>& late) {
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = static_cast<int>(early.size());
    info.format = format;
    SNDFILE* f = sf_open(p.c_str(), SFM_WRITE, &info);
    if (!f) return false;
    const auto frames = static_cast<long long>(seconds * rate), change = static_cast<long long>(switch_at * rate);
    const std::size_t ch = early.size();
    std::vector<float> block(8192 * ch);
    for (long long at = 0; at < frames;) {
        const long long n = std::min<long long>(8192, frames - at);
        for (long long k = 0; k < n; ++k)
            for (std::size_t c = 0; c < ch; ++c)
                block[static_cast<std::size_t>(k) * ch + c] = at + k < change ? early[c] : late[c];
        if (sf_writef_float(f, block.data(), n) != n) {
            sf_close(f);
            return false;
        }
        at += n;
    }
    return sf_close(f) == 0;
}

// 20 s of 8 channels at 384 kHz is 61 M samples: a cap in frames once cut it at 10.4 s
// and said 30. It is kept whole, and averaged as it is read.
TEST_F(SoundBankTest, ALongSoundOfManyChannelsAtAHighRateIsKeptWhole) {
    const std::vector<float> early = {0.1f, 0.2f, 0.3f, 0.4f, 0.1f, 0.2f, 0.3f, 0.4f};   // mean 0.25
    const std::vector<float> late = {-0.5f, -0.5f, 0.1f, 0.1f, -0.5f, -0.5f, 0.1f, 0.1f};  // mean -0.2
    ASSERT_TRUE(write_levels(user() / "snd4.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 384000, 20, 19, early, late));
    sb::SoundBank bank;
    std::ostringstream log;
    ASSERT_TRUE(sb::load_sound_bank(decoder_, builtin().string(), user().string(), 48000, bank, log));
    EXPECT_EQ(log.str(), "") << "nothing is cut";
    const auto& s = bank.sounds[3].samples;
    ASSERT_NEAR(static_cast<double>(s.size()), 20 * 48000, 2);
    EXPECT_NEAR(s[10 * 48000], 0.25f, 1e-3);
    EXPECT_NEAR(s[18 * 48000], 0.25f, 1e-3);
    EXPECT_NEAR(s[19 * 48000 + 24000], -0.2f, 1e-3) << "the last second was read";
}

// A header that claims an absurd rate is refused in one line before anything of it is
// read or converted; the built-in sound plays instead.
TEST_F(SoundBankTest, AUserSoundAtAnAbsurdRateIsRefusedInOneLine) {
    // 16-bit PCM WAV claiming 2 147 483 647 Hz: written by hand, as no encoder would.
    std::string wav = "RIFF";
    const auto u32 = [&wav](uint32_t v) { for (int i = 0; i < 4; ++i) wav += static_cast<char>((v >> (8 * i)) & 0xFF); };
    const auto u16 = [&wav](uint16_t v) { for (int i = 0; i < 2; ++i) wav += static_cast<char>((v >> (8 * i)) & 0xFF); };
    const uint32_t frames = 48000;
    u32(36 + 2 * frames);
    wav += "WAVEfmt ";
    u32(16);
    u16(1);
    u16(1);
    u32(2147483647u);
    u32(0xFFFFFFFEu);
    u16(2);
    u16(16);
    wav += "data";
    u32(2 * frames);
    wav += std::string(2 * frames, '\x10');
    for (const char* name : {"snd2.wav", "snd3.wav", "snd4.wav", "snd5.wav"})
        std::ofstream(user() / name, std::ios::binary) << wav;
    sb::SoundBank bank;
    std::ostringstream log;
    ASSERT_TRUE(sb::load_sound_bank(decoder_, builtin().string(), user().string(), 44100, bank, log));
    EXPECT_EQ(lines(log.str()), 4u) << log.str();
    EXPECT_NE(log.str().find("cannot read user sound " + (user() / "snd2.wav").string() +
                             " (its sample rate of 2147483647 Hz is outside 8000 to 384000 Hz), ignoring it\n"),
              std::string::npos)
        << log.str();
    for (std::size_t i : {1u, 2u, 3u, 4u}) expect_builtin(bank, i);
}

// Found by fuzzing: 257 channels of the largest floats, which a float sum turned into
// infinity, reached the mixer.
TEST_F(SoundBankTest, AFileOfManyChannelsAtTheExtremesGivesFiniteSamples) {
    fs::copy_file(STEPBEAT_FIXTURES "/many-channels-extremes.wav", user() / "snd1.wav");
    sb::SoundBank bank;
    std::ostringstream log;
    ASSERT_TRUE(sb::load_sound_bank(decoder_, builtin().string(), user().string(), 44100, bank, log));
    for (float v : bank.sounds[0].samples) ASSERT_TRUE(std::isfinite(v));
}

TEST_F(SoundBankTest, ConvertsToTheRequestedRate) {
    sb::SoundBank bank;
    std::ostringstream log;
    ASSERT_TRUE(sb::load_sound_bank(decoder_, builtin().string(), "", 22050, bank, log));
    EXPECT_EQ(bank.rate, 22050);
    for (std::size_t i : {0u, 1u, 50u}) {
        SCOPED_TRACE(i);
        EXPECT_EQ(bank.sounds[i].samples.size(), static_cast<std::size_t>(std::llround((100.0 + static_cast<double>(i)) / 2)));
    }
}

// A decoder with no files behind it, as a host that hands over decoded samples would be:
// it records what the bank asks for and answers from a map.
class MapDecoder final : public sb::SoundDecoder {
public:
    struct Entry {
        sb::DecodeResult result;
        sb::DecodedSound sound;
    };
    std::map<std::string, Entry> files;
    std::vector<std::string> asked;

    sb::DecodeResult decode(const std::string& path, const sb::DecodeLimit&, sb::DecodedSound& out,
                            std::string& why) override {
        asked.push_back(path);
        const auto it = files.find(path);
        if (it == files.end()) {
            why = "no such file";
            return sb::DecodeResult::missing;
        }
        out = it->second.sound;
        why = it->second.result == sb::DecodeResult::ok ? "" : "bad";
        return it->second.result;
    }
};

sb::DecodedSound decoded(int rate, int channels, std::vector<float> samples, bool cut = false) {
    sb::DecodedSound d;
    d.rate = rate;
    d.channels = channels;
    d.samples = std::move(samples);
    d.cut = cut;
    return d;
}

MapDecoder builtins_at(int rate) {
    MapDecoder d;
    for (int a = 0; a < sb::kAssetCount; ++a)
        d.files["B/" + std::string(sb::asset_name(a)) + ".wav"] = {sb::DecodeResult::ok,
                                                                   decoded(rate, 1, std::vector<float>(64, 0.5f))};
    return d;
}

TEST(SoundBankDecoder, AsksForUserFilesInOrderThenTheBuiltin) {
    MapDecoder d = builtins_at(48000);
    d.files["U/snd2.wav"] = {sb::DecodeResult::unreadable, {}};
    d.files["U/snd2.flac"] = {sb::DecodeResult::ok, decoded(24000, 2, {0.2f, 0.4f, 0.2f, 0.4f, 0.2f, 0.4f}, true)};
    sb::SoundBank bank;
    std::ostringstream log;
    ASSERT_TRUE(sb::load_sound_bank(d, "B", "U", 48000, bank, log));
    const std::vector<std::string> first(d.asked.begin(), d.asked.begin() + 6);
    EXPECT_EQ(first, (std::vector<std::string>{"U/snd1.wav", "U/snd1.flac", "U/snd1.ogg", "B/snd1.wav", "U/snd2.wav",
                                               "U/snd2.flac"}));
    EXPECT_EQ(d.asked.back(), "B/bells.wav");
    EXPECT_EQ(d.asked.size(), 4u * 51u - 2u);  // snd2 never reached its .ogg or the built-in
    // Downmixed to 0.3 and converted 24 -> 48 kHz: twice the frames.
    ASSERT_EQ(bank.sounds[1].samples.size(), 6u);
    EXPECT_EQ(lines(log.str()), 2u) << log.str();
    EXPECT_NE(log.str().find("cannot read user sound U/snd2.wav (bad)"), std::string::npos) << log.str();
    EXPECT_NE(log.str().find("U/snd2.flac is longer than 0 s; cut there by its decoder"), std::string::npos) << log.str();
    // The built-ins were at the bank's rate: taken sample for sample.
    EXPECT_EQ(bank.sounds[0].samples, std::vector<float>(64, 0.5f));
}

TEST(SoundBankDecoder, ARateOutsideTheRangeFromAnyDecoderIsRefused) {
    struct Case {
        int rate;
        bool ok;
    };
    for (const Case c : {Case{7999, false}, Case{8000, true}, Case{384000, true}, Case{384001, false},
                         Case{2147483647, false}}) {
        SCOPED_TRACE(c.rate);
        MapDecoder d = builtins_at(48000);
        d.files["U/snd5.wav"] = {sb::DecodeResult::ok, decoded(c.rate, 1, std::vector<float>(64, 0.25f))};
        sb::SoundBank bank;
        std::ostringstream log;
        ASSERT_TRUE(sb::load_sound_bank(d, "B", "U", 48000, bank, log));
        if (c.ok) {
            EXPECT_EQ(log.str(), "");
            EXPECT_NE(bank.sounds[4].samples, std::vector<float>(64, 0.5f));
        } else {
            EXPECT_EQ(log.str(), "sounds: cannot read user sound U/snd5.wav (its sample rate of " +
                                     std::to_string(c.rate) + " Hz is outside 8000 to 384000 Hz), ignoring it\n");
            EXPECT_EQ(bank.sounds[4].samples, std::vector<float>(64, 0.5f)) << "the built-in plays";
        }
    }
}

// A decoder that stops before the limit: the line says how long the kept part is.
TEST(SoundBankDecoder, TheCutLineSaysTheLengthReallyKept) {
    struct Case {
        int rate, channels;
        std::size_t frames;
        const char* says;
    };
    const Case cases[] = {
        {48000, 1, 30 * 48000, "sounds: user sound U/snd5.wav is longer than 30 s; cut there\n"},
        {384000, 2, 4000000, "sounds: user sound U/snd5.wav is longer than 10.4 s; cut there by its decoder\n"},
        {8000, 2, 8000 * 25 / 10, "sounds: user sound U/snd5.wav is longer than 2.5 s; cut there by its decoder\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.says);
        MapDecoder d = builtins_at(48000);
        d.files["U/snd5.wav"] = {sb::DecodeResult::ok,
                                 decoded(c.rate, c.channels, std::vector<float>(c.frames * static_cast<std::size_t>(c.channels), 0.1f), true)};
        sb::SoundBank bank;
        std::ostringstream log;
        ASSERT_TRUE(sb::load_sound_bank(d, "B", "U", 48000, bank, log));
        EXPECT_EQ(log.str(), c.says);
    }
}

// A sound cut at the limit would stop dead mid-sound at every play, a click: it fades out
// over its last 10 ms instead, at any rate. One that ends by itself is kept as it is.
TEST(SoundBankDecoder, ASoundCutAtTheLimitFadesOutInsteadOfStoppingDead) {
    struct Case {
        int rate;
        bool cut;
    };
    for (const Case c : {Case{48000, true}, Case{44100, true}, Case{8000, true}, Case{48000, false}}) {
        SCOPED_TRACE(std::to_string(c.rate) + (c.cut ? " cut" : " whole"));
        MapDecoder d = builtins_at(48000);
        const auto frames = static_cast<std::size_t>(c.rate);  // one second: the decoder's limit here
        d.files["U/snd5.wav"] = {sb::DecodeResult::ok, decoded(c.rate, 1, std::vector<float>(frames, 0.5f), c.cut)};
        sb::SoundBank bank;
        std::ostringstream log;
        ASSERT_TRUE(sb::load_sound_bank(d, "B", "U", 48000, bank, log));
        const std::vector<float>& s = bank.sounds[4].samples;
        ASSERT_GT(s.size(), 47000u);
        EXPECT_NEAR(s[s.size() / 2], 0.5f, 1e-3);
        if (!c.cut) {
            EXPECT_NEAR(s.back(), 0.5f, 1e-3);
            continue;
        }
        // The last sample is silent, and the steps on the way there are small.
        EXPECT_LE(std::fabs(s.back()), 0.5f / 400);
        float worst = 0;
        for (std::size_t i = s.size() - 2000; i < s.size(); ++i) worst = std::max(worst, std::fabs(s[i] - s[i - 1]));
        EXPECT_LE(worst, 0.5f / 400) << "a step at the cut";
        EXPECT_NEAR(s[s.size() - 600], 0.5f, 1e-3) << "the fade lasts some 10 ms, no more";
    }
}

// Subnormal floats are silence to the ear, but every sum with one costs a slow path on
// many processors: a float file's decay into them, stacked on the cap's 256 voices, could
// starve the audio callback. They load as 0.
TEST(SoundBankDecoder, SubnormalSamplesLoadAsZero) {
    const float tiny = std::numeric_limits<float>::denorm_min(), small = std::numeric_limits<float>::min() / 4;
    for (int rate : {48000, 44100}) {
        SCOPED_TRACE(rate);
        MapDecoder d = builtins_at(48000);
        std::vector<float> samples(4800, 0.0f);
        samples[0] = 0.5f;
        for (std::size_t i = 1; i < samples.size(); ++i) samples[i] = i % 2 ? tiny : -small;
        d.files["U/snd5.wav"] = {sb::DecodeResult::ok, decoded(rate, 1, samples)};
        sb::SoundBank bank;
        std::ostringstream log;
        ASSERT_TRUE(sb::load_sound_bank(d, "B", "U", 48000, bank, log));
        const std::vector<float>& s = bank.sounds[4].samples;
        ASSERT_FALSE(s.empty());
        for (std::size_t i = 0; i < s.size(); ++i) ASSERT_NE(std::fpclassify(s[i]), FP_SUBNORMAL) << "sample " << i;
        EXPECT_EQ(log.str(), "");
    }
}

TEST(SoundBankDecoder, WhatADecoderHandsOverIsCheckedBeforeUse) {
    struct Case {
        const char* what;
        sb::DecodedSound sound;
    };
    const Case cases[] = {
        {"no channels", decoded(48000, 0, {0.1f, 0.2f})},
        {"no rate", decoded(0, 1, {0.1f, 0.2f})},
        {"a frame cut in half", decoded(48000, 2, {0.1f, 0.2f, 0.3f})},
        {"no samples", decoded(48000, 1, {})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MapDecoder d = builtins_at(48000);
        d.files["U/snd5.wav"] = {sb::DecodeResult::ok, c.sound};  // skipped: the built-in plays
        d.files["B/snd9.wav"] = {sb::DecodeResult::ok, c.sound};  // a built-in that is no sound
        sb::SoundBank bank;
        std::ostringstream log;
        EXPECT_TRUE(sb::load_sound_bank(d, "B", "U", 48000, bank, log));
        EXPECT_EQ(bank.sounds[4].samples, std::vector<float>(64, 0.5f));
        EXPECT_TRUE(bank.sounds[8].samples.empty());
        EXPECT_NE(log.str().find("U/snd5.wav (no audio in it)"), std::string::npos) << log.str();
        EXPECT_NE(log.str().find("B/snd9.wav is missing or unreadable (no audio in it)"), std::string::npos)
            << log.str();
    }
}

}  // namespace
