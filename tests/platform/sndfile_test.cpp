// The libsndfile decoder and writer: what the core relies on (limits, reasons, clipping,
// a checked close), against files written and read back here.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <sys/resource.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <csignal>
#include <fstream>
#include <string>
#include <vector>

#include "platform/sndfile/sndfile_decoder.hpp"
#include "platform/sndfile/sndfile_writer.hpp"
#include "support/harness.hpp"

namespace sb {
namespace {

// Writes interleaved samples as a 32-bit float WAV, so test values reach the decoder unrounded. A
// failed ASSERT here returns from this helper only; the calling test runs on and fails later, at
// its decode.
void write_file(const std::string& path, int rate, int channels, const std::vector<float>& interleaved) {
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = channels;
    info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
    ASSERT_NE(f, nullptr);
    const auto frames = interleaved.size() / static_cast<std::size_t>(channels);
    // The count is in frames, not samples: six stereo values are three frames. An empty vector
    // gives zero frames, a file with a header and no sound.
    sf_writef_float(f, interleaved.data(), static_cast<sf_count_t>(frames));
    ASSERT_EQ(sf_close(f), 0);
}

// One channel comes out, the mean of the file's, whatever their number: memory follows
// the length alone.
TEST(SndfileDecoder, AveragesTheChannelsIntoOneAtTheFilesRate) {
    test::TempDir dir;
    struct Case {
        int channels;
        std::vector<float> interleaved, mono;
    };
    // The stereo row has three frames, each with a mean of -0.05: (0.1 - 0.2) / 2, (0.3 - 0.4) /
    // 2, (0.5 - 0.6) / 2. A decoder that took one channel or summed them would miss it.
    const Case cases[] = {
        {1, {0.1f, -0.2f, 0.3f}, {0.1f, -0.2f, 0.3f}},
        {2, {0.1f, -0.2f, 0.3f, -0.4f, 0.5f, -0.6f}, {-0.05f, -0.05f, -0.05f}},
        {8, std::vector<float>(8 * 3, 0.25f), {0.25f, 0.25f, 0.25f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.channels);
        const std::string p = dir.path() + "/s" + std::to_string(c.channels) + ".wav";
        write_file(p, 22050, c.channels, c.interleaved);
        SndfileDecoder d;
        DecodedSound s;
        std::string why;
        ASSERT_EQ(d.decode(p, DecodeLimit{}, s, why), DecodeResult::ok) << why;
        EXPECT_EQ(s.rate, 22050);
        EXPECT_EQ(s.channels, 1);
        ASSERT_EQ(s.samples.size(), c.mono.size());
        // Exact equality would be too strict: 0.5f - 0.6f is about -0.10000002, so its half is a
        // few float steps away from -0.05f.
        for (size_t i = 0; i < c.mono.size(); ++i) EXPECT_FLOAT_EQ(s.samples[i], c.mono[i]) << i;
        EXPECT_FALSE(s.cut);
    }
}

// A WAV header written by hand, so that it can claim any rate: 16-bit PCM, `frames`
// frames of silence.
void write_wav_claiming(const std::string& path, uint32_t rate, uint16_t channels, uint32_t frames) {
    std::string h;
    // The shifts put the low byte first on any host, as RIFF wants: 44100 is 0xAC44 and goes out
    // as 44 AC 00 00.
    const auto u32 = [&h](uint32_t v) { for (int i = 0; i < 4; ++i) h += static_cast<char>((v >> (8 * i)) & 0xFF); };
    const auto u16 = [&h](uint16_t v) { for (int i = 0; i < 2; ++i) h += static_cast<char>((v >> (8 * i)) & 0xFF); };
    // Two bytes per sample: 1000 stereo frames make 4000 bytes. The product is 32-bit, so a caller
    // must keep it, plus the 36 added below, under 4 GiB.
    const uint32_t data = frames * channels * 2;
    h += "RIFF";
    // The RIFF size counts what follows its own field: 4 bytes of "WAVE", 24 of format chunk, 8 of
    // data chunk header, then the samples.
    u32(36 + data);
    h += "WAVEfmt ";
    u32(16);
    u16(1);
    u16(channels);
    u32(rate);
    // The byte rate can exceed its 32-bit field: 2147483647 * 2 * 2 is 8589934588. It is worked
    // out in 64 bits and capped, where a plain product would wrap to an unrelated small value.
    u32(static_cast<uint32_t>(std::min<uint64_t>(uint64_t{rate} * channels * 2, 0xFFFFFFFFu)));
    u16(static_cast<uint16_t>(channels * 2));
    u16(16);
    h += "data";
    u32(data);
    h += std::string(data, '\0');
    // The temporary stream closes at the end of this statement, so the whole file is written out
    // before the caller decodes it.
    std::ofstream(path, std::ios::binary) << h;
}

// A header can claim any rate; one outside 8 to 384 kHz is refused before a sample is
// read, with the rate in the reason.
TEST(SndfileDecoder, RefusesARateOutsideTheRangeWithTheRateInTheReason) {
    test::TempDir dir;
    struct Case {
        uint32_t rate;
        bool ok;
    };
    // Both ends of the range are inclusive, and each is paired with its nearest refused neighbour.
    // The last rate is the largest a 32-bit signed int holds.
    for (const Case c : {Case{1, false}, Case{7999, false}, Case{8000, true}, Case{44100, true}, Case{384000, true},
                         Case{384001, false}, Case{2147483647u, false}}) {
        SCOPED_TRACE(c.rate);
        const std::string p = dir.path() + "/r" + std::to_string(c.rate) + ".wav";
        write_wav_claiming(p, c.rate, 2, 1000);
        SndfileDecoder d;
        DecodedSound s;
        std::string why;
        const DecodeResult r = d.decode(p, DecodeLimit{}, s, why);
        if (c.ok) {
            ASSERT_EQ(r, DecodeResult::ok) << why;
            // The file is stereo, so 1000 samples rather than 2000 also shows the mixdown to one
            // channel.
            EXPECT_EQ(s.samples.size(), 1000u);
            EXPECT_EQ(s.rate, static_cast<int>(c.rate));
        } else {
            EXPECT_EQ(r, DecodeResult::unreadable);
            // The full wording is compared, so a change to the decoder's message has to be made
            // here too.
            EXPECT_EQ(why, "its sample rate of " + std::to_string(c.rate) + " Hz is outside 8000 to 384000 Hz");
            EXPECT_TRUE(s.samples.empty());
        }
    }
}

TEST(SndfileDecoder, TellsMissingFromUnreadableWithAReason) {
    test::TempDir dir;
    std::ofstream(dir.path() + "/junk.wav") << "not a sound";
    std::ofstream(dir.path() + "/empty.wav");
    // A valid header with no frames behind it: the decoder must call this unreadable rather than
    // return ok with no samples.
    write_file(dir.path() + "/silent.wav", 48000, 1, {});
    struct Case {
        const char* file;
        DecodeResult want;
    };
    // Only none.wav is never created, so it alone may count as missing; a file that exists but
    // yields no sound is unreadable.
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
    write_file(dir.path() + "/s.wav", 8000, 2, std::vector<float>(2 * 40000, 0.25f));  // 5 s of stereo
    struct Case {
        double seconds;
        std::size_t frames;
        bool cut;
    };
    // A limit equal to the length is not a cut, as nothing was left behind. The limit rounds down
    // to whole frames: 4.99999 s * 8000 is 39999.92, so 39999 frames come out and the one left
    // over sets the cut flag.
    for (const Case c : {Case{5.0, 40000, false}, Case{30.0, 40000, false}, Case{4.0, 32000, true},
                         Case{0.1, 800, true}, Case{4.99999, 39999, true}}) {
        SCOPED_TRACE(std::to_string(c.seconds) + " s");
        DecodeLimit limit;
        limit.seconds = c.seconds;
        SndfileDecoder d;
        DecodedSound s;
        std::string why;
        ASSERT_EQ(d.decode(dir.path() + "/s.wav", limit, s, why), DecodeResult::ok) << why;
        EXPECT_EQ(s.samples.size(), c.frames);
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
    // A second, shorter write must carry on where the first stopped; the three frames read back
    // below depend on it.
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
    // Without clipping, 1.5 * 32768 = 49152 would wrap to -16384 in 16 bits. Positive full scale
    // stops at 32767 because 32768 does not fit, while the negative side reaches -32768.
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
    // The channels differ in pitch and in level, by a factor of two or about 6 dB, so swapped or
    // merged channels fail even the 1 dB tolerance.
    std::vector<float> tone(2 * kFrames);
    for (int i = 0; i < kFrames; ++i) {
        tone[2 * i] = 0.5f * static_cast<float>(std::sin(2 * M_PI * 440 * i / 48000.0));
        tone[2 * i + 1] = 0.25f * static_cast<float>(std::sin(2 * M_PI * 660 * i / 48000.0));
    }
    // Root mean square of one channel over the frames from `from` up to but not including `to`;
    // the range must not be empty, since its length is the divisor.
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
        // A failed open leaves no handle to ask, and a null one makes libsndfile report that last
        // open error.
        ASSERT_NE(f, nullptr) << sf_strerror(nullptr);
        EXPECT_EQ(info.samplerate, 48000);
        EXPECT_EQ(info.channels, 2);
        // The mask leaves the container alone, so Vorbis and Opus both compare as Ogg; this check
        // does not tell them apart.
        EXPECT_EQ(info.format & SF_FORMAT_TYPEMASK, c.major);
        // Room for more frames than the 4096 extra allowed below; with a tighter buffer the read
        // would stop early and hide excess padding.
        std::vector<float> back(2 * (kFrames + 8192));
        const auto got = static_cast<size_t>(sf_readf_float(f, back.data(), kFrames + 8192));
        sf_close(f);
        if (c.lossless) {
            ASSERT_EQ(got, static_cast<size_t>(kFrames));
        } else {
            // These bounds also keep the level check inside real data: at least 45952 frames were
            // read, and it looks no further than 36000.
            ASSERT_GE(got, static_cast<size_t>(kFrames) - 2048);
            ASSERT_LE(got, static_cast<size_t>(kFrames) + 4096);
        }
        // The middle of the file, away from an encoder's start-up and padding.
        for (int ch = 0; ch < 2; ++ch) {
            // Half a second holds whole cycles of both tones, 220 and 330, so a delay added by an
            // encoder does not change the level measured.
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
    // On Linux /dev/full can be opened but refuses every write for lack of space, so open() has to
    // try the header itself and report that failure.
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
    // Only the soft limit is lowered; the hard one stays, so the process may raise it again. The
    // audio needs 48000 * 2 * 2 = 192000 bytes, far beyond 4096.
    small.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    SndfileWriter w;
    std::string why, close_why;
    const bool opened = w.open(dir.path() + "/out.wav", 48000, 2, AudioFileFormat::wav16, why);
    const std::vector<float> second(2 * 48000, 0.5f);
    const bool wrote = opened && w.write(second.data(), 48000, why);
    // Closing is tried even after a failed write, with its own reason string so that the write's
    // reason is not overwritten.
    const bool closed = opened && w.close(close_why);
    // The limit and the signal handler belong to the whole process, so they are put back before
    // the assertions, which could leave the test early.
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, old_handler);
    ASSERT_TRUE(opened) << why;
    // Buffered data may reach the disk only at close, so either call may be the one that fails;
    // what must not happen is both succeeding. The reason is then taken from the call that failed.
    EXPECT_FALSE(wrote && closed);
    EXPECT_FALSE((wrote ? close_why : why).empty());
}

}  // namespace
}  // namespace sb
