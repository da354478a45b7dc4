// The libsndfile decoder and writer: what the core relies on (limits, reasons, clipping,
// a checked close), against files written and read back here.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <sys/resource.h>

#include <cmath>
#include <csignal>
#include <fstream>
#include <string>
#include <vector>

#include "platform/sndfile/sndfile_decoder.hpp"
#include "platform/sndfile/sndfile_writer.hpp"
#include "support/harness.hpp"

namespace sb {
namespace {

void write_file(const std::string& path, int rate, int channels, const std::vector<float>& interleaved) {
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = channels;
    info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
    ASSERT_NE(f, nullptr);
    const auto frames = interleaved.size() / static_cast<std::size_t>(channels);
    sf_writef_float(f, interleaved.data(), static_cast<sf_count_t>(frames));
    ASSERT_EQ(sf_close(f), 0);
}

TEST(SndfileDecoder, ReadsInterleavedFramesAtTheFilesRate) {
    test::TempDir dir;
    const std::string p = dir.path() + "/s.wav";
    write_file(p, 22050, 2, {0.1f, -0.2f, 0.3f, -0.4f, 0.5f, -0.6f});
    SndfileDecoder d;
    DecodedSound s;
    std::string why;
    ASSERT_EQ(d.decode(p, DecodeLimit{}, s, why), DecodeResult::ok) << why;
    EXPECT_EQ(s.rate, 22050);
    EXPECT_EQ(s.channels, 2);
    EXPECT_EQ(s.samples, (std::vector<float>{0.1f, -0.2f, 0.3f, -0.4f, 0.5f, -0.6f}));
    EXPECT_FALSE(s.cut);
}

TEST(SndfileDecoder, TellsMissingFromUnreadableWithAReason) {
    test::TempDir dir;
    std::ofstream(dir.path() + "/junk.wav") << "not a sound";
    std::ofstream(dir.path() + "/empty.wav");
    write_file(dir.path() + "/silent.wav", 48000, 1, {});
    struct Case {
        const char* file;
        DecodeResult want;
    };
    for (const Case c : {Case{"none.wav", DecodeResult::missing}, Case{"junk.wav", DecodeResult::unreadable},
                         Case{"empty.wav", DecodeResult::unreadable}, Case{"silent.wav", DecodeResult::unreadable}}) {
        SCOPED_TRACE(c.file);
        SndfileDecoder d;
        DecodedSound s;
        std::string why;
        EXPECT_EQ(d.decode(dir.path() + "/" + c.file, DecodeLimit{}, s, why), c.want);
        EXPECT_FALSE(why.empty());
        EXPECT_TRUE(s.samples.empty());
    }
}

TEST(SndfileDecoder, StopsAtTheLimitAndSaysWhetherThereWasMore) {
    test::TempDir dir;
    write_file(dir.path() + "/s.wav", 1000, 2, std::vector<float>(2 * 5000, 0.25f));  // 5 s of stereo
    struct Case {
        DecodeLimit limit;
        std::size_t frames;
        bool cut;
    };
    for (const Case c : {Case{{5.0, 100000}, 5000, false}, Case{{4.0, 100000}, 4000, true},
                         Case{{30.0, 1234}, 1234, true}, Case{{30.0, 5000}, 5000, false}}) {
        SCOPED_TRACE(std::to_string(c.limit.seconds) + " s, " + std::to_string(c.limit.frames) + " frames");
        SndfileDecoder d;
        DecodedSound s;
        std::string why;
        ASSERT_EQ(d.decode(dir.path() + "/s.wav", c.limit, s, why), DecodeResult::ok) << why;
        EXPECT_EQ(s.samples.size(), 2 * c.frames);
        EXPECT_EQ(s.cut, c.cut);
    }
}

TEST(SndfileWriter, Writes16BitWavAndClipsInsteadOfWrapping) {
    test::TempDir dir;
    const std::string p = dir.path() + "/out.wav";
    SndfileWriter w;
    std::string why;
    ASSERT_TRUE(w.open(p, 48000, 2, AudioFileFormat::wav16, why)) << why;
    const std::vector<float> a = {1.5f, -1.5f, 0.5f, -0.25f};
    const std::vector<float> b = {0.0f, 1.0f};
    ASSERT_TRUE(w.write(a.data(), 2, why)) << why;
    ASSERT_TRUE(w.write(b.data(), 1, why)) << why;
    ASSERT_TRUE(w.close(why)) << why;

    SF_INFO info{};
    SNDFILE* f = sf_open(p.c_str(), SFM_READ, &info);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(info.samplerate, 48000);
    EXPECT_EQ(info.channels, 2);
    EXPECT_EQ(info.format, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    ASSERT_EQ(info.frames, 3);
    std::vector<short> s(6);
    sf_readf_short(f, s.data(), 3);
    sf_close(f);
    EXPECT_EQ(s, (std::vector<short>{32767, -32768, 16384, -8192, 0, 32767}));
}

// Every format the export offers: a second of a stereo tone comes back at 48 kHz in the
// container asked for, as loud as it went in (the lossy ones within 1 dB), and a lossy
// encoder's padding adds at most a few of its blocks.
TEST(SndfileWriter, EveryFormatWritesWhatReadsBack) {
    test::TempDir dir;
    struct Case {
        AudioFileFormat format;
        const char* ext;
        int major;
        bool lossless;
    };
    const Case cases[] = {{AudioFileFormat::wav16, "wav", SF_FORMAT_WAV, true},
                          {AudioFileFormat::rf64_16, "rf64", SF_FORMAT_RF64, true},
                          {AudioFileFormat::flac, "flac", SF_FORMAT_FLAC, true},
                          {AudioFileFormat::ogg_vorbis, "ogg", SF_FORMAT_OGG, false},
                          {AudioFileFormat::opus, "opus", SF_FORMAT_OGG, false},
                          {AudioFileFormat::mp3, "mp3", SF_FORMAT_MPEG, false}};
    constexpr int kFrames = 48000;
    std::vector<float> tone(2 * kFrames);
    for (int i = 0; i < kFrames; ++i) {
        tone[2 * i] = 0.5f * static_cast<float>(std::sin(2 * M_PI * 440 * i / 48000.0));
        tone[2 * i + 1] = 0.25f * static_cast<float>(std::sin(2 * M_PI * 660 * i / 48000.0));
    }
    const auto rms = [](const std::vector<float>& x, int ch, size_t from, size_t to) {
        double e = 0;
        for (size_t i = from; i < to; ++i) e += double(x[2 * i + ch]) * x[2 * i + ch];
        return std::sqrt(e / static_cast<double>(to - from));
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ext);
        const std::string p = dir.path() + "/out." + c.ext;
        SndfileWriter w;
        std::string why;
        ASSERT_TRUE(w.open(p, 48000, 2, c.format, why)) << why;
        ASSERT_TRUE(w.write(tone.data(), kFrames, why)) << why;
        ASSERT_TRUE(w.close(why)) << why;

        SF_INFO info{};
        SNDFILE* f = sf_open(p.c_str(), SFM_READ, &info);
        ASSERT_NE(f, nullptr) << sf_strerror(nullptr);
        EXPECT_EQ(info.samplerate, 48000);
        EXPECT_EQ(info.channels, 2);
        EXPECT_EQ(info.format & SF_FORMAT_TYPEMASK, c.major);
        std::vector<float> back(2 * (kFrames + 8192));
        const auto got = static_cast<size_t>(sf_readf_float(f, back.data(), kFrames + 8192));
        sf_close(f);
        if (c.lossless) {
            ASSERT_EQ(got, static_cast<size_t>(kFrames));
        } else {
            ASSERT_GE(got, static_cast<size_t>(kFrames) - 2048);
            ASSERT_LE(got, static_cast<size_t>(kFrames) + 4096);
        }
        // The middle of the file, away from an encoder's start-up and padding.
        for (int ch = 0; ch < 2; ++ch) {
            const double in = rms(tone, ch, 12000, 36000), out = rms(back, ch, 12000, 36000);
            EXPECT_NEAR(20 * std::log10(out / in), 0.0, c.lossless ? 0.01 : 1.0) << "channel " << ch;
        }
    }
}

TEST(SndfileWriter, AFailureComesWithAReason) {
    test::TempDir dir;
    struct Case {
        const char* what;
        std::string path;
    };
    for (const Case& c : {Case{"no folder", dir.path() + "/no/such/dir/out.wav"}, Case{"full device", "/dev/full"}}) {
        SCOPED_TRACE(c.what);
        SndfileWriter w;
        std::string why;
        EXPECT_FALSE(w.open(c.path, 48000, 2, AudioFileFormat::wav16, why));
        EXPECT_FALSE(why.empty());
    }
}

TEST(SndfileWriter, ADiskThatFillsUpMidFileFailsTheWrite) {
    test::TempDir dir;
    // A file-size limit lets the header in but not a second of audio; the process would
    // otherwise get SIGXFSZ instead of a failed write.
    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    const auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    small.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    SndfileWriter w;
    std::string why, close_why;
    const bool opened = w.open(dir.path() + "/out.wav", 48000, 2, AudioFileFormat::wav16, why);
    const std::vector<float> second(2 * 48000, 0.5f);
    const bool wrote = opened && w.write(second.data(), 48000, why);
    const bool closed = opened && w.close(close_why);
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, old_handler);
    ASSERT_TRUE(opened) << why;
    EXPECT_FALSE(wrote && closed);
    EXPECT_FALSE((wrote ? close_why : why).empty());
}

}  // namespace
}  // namespace sb
