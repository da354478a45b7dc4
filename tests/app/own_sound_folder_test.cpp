// The desktop's own sounds: a file dropped on the window for the sound asked for, checked
// by the sound folder's rules, copied into the folder and handed to the mixer; a refused
// file changes nothing; the built-in sound back. Fixture files are written here.
#include "app/own_sound_folder.hpp"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "platform/sndfile/sndfile_decoder.hpp"
#include "sounds/sound_bank.hpp"
#include "support/harness.hpp"

namespace sb {
namespace {

namespace fs = std::filesystem;
// The mixer's rate. Fixtures written at this rate need no conversion, so their levels can be
// compared to 1e-6; the 44.1 kHz one gets a wider tolerance.
constexpr int kRate = 48000;

// The samples are counted in frames: 8820 values in 2 channels make 4410 frames. An empty vector
// gives a file with a header and no sound.
bool write_sound(const fs::path& p, int format, int rate, int channels, const std::vector<float>& interleaved) {
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = channels;
    info.format = format;
    SNDFILE* f = sf_open(p.c_str(), SFM_WRITE, &info);
    if (!f) return false;
    sf_writef_float(f, interleaved.data(), static_cast<sf_count_t>(interleaved.size() / static_cast<size_t>(channels)));
    return sf_close(f) == 0;
}

std::string bytes_of(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Built-in sound i: a constant level (i + 1) / 200, 2000 samples at the mixer's rate.
float builtin_level(int i) { return static_cast<float>(i + 1) / 200; }

// Members are built in order, so dir must stand before the paths made from it. own comes last and
// is therefore destroyed before the decoder, mixer and log it was given; it is created in SetUp,
// once the folders and built-in files exist.
struct OwnSoundFolder : ::testing::Test {
    test::TempDir dir;
    fs::path builtin = fs::path(dir.path()) / "builtin", user = fs::path(dir.path()) / "data/sounds",
             drops = fs::path(dir.path()) / "drops";
    SndfileDecoder decoder;
    Mixer mixer{kRate, 1};
    std::ostringstream log;
    std::unique_ptr<FolderOwnSounds> own;

    void SetUp() override {
        for (const fs::path& d : {builtin, user, drops}) fs::create_directories(d);
        // File names count from 1, so asset 2 is snd3, except kBells, which has a name of its own.
        // The mixer gets the same samples as the file, so a restored sound can be compared with
        // the one it started with.
        for (int i = 0; i < kAssetCount; ++i) {
            const std::string name = i == kBells ? "bells.wav" : "snd" + std::to_string(i + 1) + ".wav";
            ASSERT_TRUE(write_sound(builtin / name, SF_FORMAT_WAV | SF_FORMAT_FLOAT, kRate, 1,
                                    std::vector<float>(2000, builtin_level(i))));
            mixer.set_sound(i, std::vector<float>(2000, builtin_level(i)));
        }
        own = std::make_unique<FolderOwnSounds>(decoder, builtin.string(), user.string(), &mixer, log);
    }

    // What the mixer plays now for `asset`, 300 samples in (the callback's next pull).
    float heard(int asset) {
        mixer.collect();
        // Takes any replacement first, and lets every earlier voice end.
        std::vector<float> drain(8192);
        // 8192 samples outlast the longest sound played here, the roughly 4800 of the converted
        // 44.1 kHz file.
        mixer.mix(drain.data(), drain.size());
        // Well inside: a converted sound rings a little at its edges.
        std::vector<float> out(512);
        EXPECT_TRUE(mixer.play(asset, mixer.time()));
        mixer.mix(out.data(), out.size());
        // Dividing by the gain gives back the file's level only while soft_limit leaves it
        // unchanged, so fixtures stay quiet. They must also last more than 300 samples to be heard
        // here.
        return out[300] / kMixGain;
    }

    // One whole round in the order the class needs: request an asset, drop a file, let work()
    // handle it, poll the outcome. The second poll must return false and leave o alone, as o is
    // what the caller gets.
    OwnSoundOutcome drop_for(int asset, const fs::path& file) {
        own->request(asset);
        EXPECT_TRUE(own->dropped(file.string()));
        own->work();
        OwnSoundOutcome o;
        EXPECT_TRUE(own->poll(o)) << file;
        EXPECT_FALSE(own->poll(o)) << "one outcome a drop";
        return o;
    }

    // Every entry is listed, so a leftover temporary file would show. Directory order is
    // unspecified, hence the sort before comparing.
    std::vector<std::string> folder() const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(user)) names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
};

TEST_F(OwnSoundFolder, ADroppedFileIsCopiedUnderTheSoundsNameAndPlaysAtOnceAndAtTheNextStart) {
    // A user file for snd3 that the new one must replace, though the folder reads .flac after .wav.
    ASSERT_TRUE(write_sound(user / "snd3.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, kRate, 1, std::vector<float>(500, 0.5f)));
    // Stereo at 44.1 kHz with an upper-case extension: converted, averaged, named .wav.
    std::vector<float> stereo;
    // 0.1 s of sound: each frame averages (0.2 + 0.4) / 2 = 0.3, and 4410 frames become 4410 *
    // 48000 / 44100 = 4800 samples.
    for (int i = 0; i < 4410; ++i) stereo.insert(stereo.end(), {0.2f, 0.4f});
    const fs::path file = drops / "My Beat.WAV";
    ASSERT_TRUE(write_sound(file, SF_FORMAT_WAV | SF_FORMAT_FLOAT, 44100, 2, stereo));
    // The starting level is 3 / 200 = 0.015: snd3.flac lies in the folder but has not been given
    // to the mixer.
    EXPECT_NEAR(heard(2), builtin_level(2), 1e-6);

    const OwnSoundOutcome o = drop_for(2, file);
    EXPECT_EQ(o.kind, OwnSoundOutcome::Kind::own) << o.why;
    EXPECT_EQ(o.asset, 2);
    EXPECT_EQ(o.file, "My Beat.WAV");
    EXPECT_EQ(folder(), std::vector<std::string>{"snd3.wav"}) << "the copy alone, no temporary file, no older one";
    // The folder keeps the original stereo at 44.1 kHz; conversion touches only the samples that
    // are played.
    EXPECT_EQ(bytes_of(user / "snd3.wav"), bytes_of(file)) << "copied byte for byte";
    EXPECT_NEAR(heard(2), 0.3f, 1e-3) << "the mixer plays it from its next pull";
    EXPECT_NEAR(heard(3), builtin_level(3), 1e-6) << "the other sounds stay";
    EXPECT_EQ(own->armed(), -1) << "one file a request";

    // The next start reads the same folder: the same sound.
    SoundBank bank;
    ASSERT_TRUE(load_sound_bank(decoder, builtin.string(), user.string(), kRate, bank, log));
    EXPECT_NEAR(bank.sounds[2].samples[1000], 0.3f, 1e-3);
    EXPECT_NEAR(static_cast<double>(bank.sounds[2].samples.size()), 4800, 2);
}

TEST_F(OwnSoundFolder, ARefusedFileGetsOneReasonAndChangesNothing) {
    struct Case {
        const char* name;
        void (*make)(const fs::path&);
        const char* why;
    };
    // Each file should break one rule: long.wav has 8000 * 31 samples at 8000 Hz, so 31 s, while
    // slow.wav lasts 0.1 s and fails on its rate alone. The lambdas capture nothing, as make is a
    // plain function pointer.
    const Case cases[] = {
        {"empty.wav", [](const fs::path& p) { std::ofstream(p, std::ios::binary); }, "it is empty"},
        {"notes.wav", [](const fs::path& p) { std::ofstream(p) << "this is not a sound\n"; },
         "it is not a sound file stepbeat can read"},
        {"song.mp3", [](const fs::path& p) { std::ofstream(p) << "ID3"; }, "stepbeat reads WAV, FLAC and Ogg files"},
        {"noext", [](const fs::path& p) { std::ofstream(p) << "RIFF"; }, "stepbeat reads WAV, FLAC and Ogg files"},
        {"long.wav",
         [](const fs::path& p) { write_sound(p, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 8000, 1, std::vector<float>(8000 * 31, 0.1f)); },
         "it lasts longer than 30 s"},
        {"huge.wav",
         [](const fs::path& p) {
             // The temporary stream is closed at the end of this statement, before resize_file
             // grows the file to one byte over the limit.
             std::ofstream(p, std::ios::binary) << "RIFF";
             fs::resize_file(p, kOwnSoundMaxBytes + 1);
         },
         "it is larger than 64 MB"},
        {"slow.wav",
         [](const fs::path& p) { write_sound(p, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 4000, 1, std::vector<float>(400, 0.1f)); },
         "its sample rate of 4000 Hz is outside 8000 to 384000 Hz"},
        {"nosamples.wav", [](const fs::path& p) { write_sound(p, SF_FORMAT_WAV | SF_FORMAT_PCM_16, kRate, 1, {}); },
         "it is not a sound file stepbeat can read"},
        {"folder.wav", [](const fs::path& p) { fs::create_directory(p); }, "it is not a file"},
        {"gone.wav", [](const fs::path&) {}, "it cannot be opened"},
    };
    // An earlier user file for the same asset, so a refusal that deleted or replaced it would show
    // in the listing or the bytes.
    ASSERT_TRUE(write_sound(user / "snd3.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, kRate, 1, std::vector<float>(4800, 0.25f)));
    const std::string kept = bytes_of(user / "snd3.ogg");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.make(drops / c.name);
        const OwnSoundOutcome o = drop_for(2, drops / c.name);
        EXPECT_EQ(o.kind, OwnSoundOutcome::Kind::refused);
        EXPECT_EQ(o.why, c.why);
        EXPECT_EQ(o.file, c.name);
        EXPECT_EQ(folder(), std::vector<std::string>{"snd3.ogg"});
        EXPECT_EQ(bytes_of(user / "snd3.ogg"), kept);
        // The level is still the built-in 0.015, not the 0.25 of snd3.ogg, which was never loaded
        // into the mixer.
        EXPECT_NEAR(heard(2), builtin_level(2), 1e-6) << "the mixer still plays what it played";
    }
}

TEST_F(OwnSoundFolder, ADropWithNothingAskedForIsIgnoredAndALaterRequestWins) {
    const fs::path file = drops / "a.wav";
    ASSERT_TRUE(write_sound(file, SF_FORMAT_WAV | SF_FORMAT_FLOAT, kRate, 1, std::vector<float>(1000, 0.125f)));
    EXPECT_FALSE(own->dropped(file.string()));
    // work() runs anyway, so a drop wrongly kept would show up in the poll or the folder.
    own->work();
    OwnSoundOutcome o;
    EXPECT_FALSE(own->poll(o));
    EXPECT_TRUE(folder().empty());
    // Asked for snd3, then for snd6: the file goes to snd6.
    own->request(2);
    // drop_for makes its own request for asset 5, which replaces the pending one for 2.
    o = drop_for(5, file);
    EXPECT_EQ(o.asset, 5);
    EXPECT_EQ(folder(), std::vector<std::string>{"snd6.wav"});
    EXPECT_NEAR(heard(5), 0.125f, 1e-6);
    EXPECT_NEAR(heard(2), builtin_level(2), 1e-6);
}

TEST_F(OwnSoundFolder, TheBuiltInSoundComesBackAndTheUsersFilesForItGo) {
    const fs::path file = drops / "b.flac";
    ASSERT_TRUE(write_sound(file, SF_FORMAT_FLAC | SF_FORMAT_PCM_24, kRate, 1, std::vector<float>(1000, 0.375f)));
    ASSERT_EQ(drop_for(7, file).kind, OwnSoundOutcome::Kind::own);
    // snd9 belongs to asset 8, the neighbour of the one restored, and must survive the clean-up.
    ASSERT_TRUE(write_sound(user / "snd9.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, kRate, 1, std::vector<float>(100, 0.5f)));
    EXPECT_NEAR(heard(7), 0.375f, 1e-4);
    // Restoring needs no request or drop, but its outcome comes through the same work() and
    // poll().
    own->restore(7);
    own->work();
    OwnSoundOutcome o;
    ASSERT_TRUE(own->poll(o));
    EXPECT_EQ(o.kind, OwnSoundOutcome::Kind::builtin);
    EXPECT_EQ(o.asset, 7);
    EXPECT_EQ(folder(), std::vector<std::string>{"snd9.wav"}) << "another sound's file stays";
    EXPECT_NEAR(heard(7), builtin_level(7), 1e-6);
    // Again, with no file of the user's: still the built-in sound, said so.
    own->restore(7);
    own->work();
    ASSERT_TRUE(own->poll(o));
    EXPECT_EQ(o.kind, OwnSoundOutcome::Kind::builtin);
    EXPECT_NEAR(heard(7), builtin_level(7), 1e-6);
}

}  // namespace
}  // namespace sb
