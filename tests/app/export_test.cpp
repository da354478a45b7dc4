// Offline export, against the files it writes: the length is the loops' frames at their
// exact samples, every onset lands on its frame's sample, a seamless file is the loop's
// steady state and flows from its end into its start, a script's rhythm is in the file
// from its first sample, and every format comes out as its extension says.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>

#include "app/cli.hpp"
#include "app/export.hpp"
#include "app/help.hpp"
#include "platform/file_storage.hpp"
#include "platform/sndfile/sndfile_decoder.hpp"
#include "platform/sndfile/sndfile_writer.hpp"
#include "saves/beat_code.hpp"
#include "saves/rhythms.hpp"
#include "support/harness.hpp"

namespace sb {
namespace {

#ifndef STEPBEAT_SOUNDS_DIR
#error "STEPBEAT_SOUNDS_DIR must name the built-in sound folder"
#endif

constexpr double kRate = 48000;

struct Audio {
    std::vector<float> left;
    int rate = 0, channels = 0, format = 0;
};

Audio read_audio(const std::string& path) {
    Audio a;
    SF_INFO info{};
    SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
    if (!f) return a;
    std::vector<float> all;
    std::vector<float> block(static_cast<size_t>(4096 * info.channels));
    for (sf_count_t got; (got = sf_readf_float(f, block.data(), 4096)) > 0;)
        all.insert(all.end(), block.begin(), block.begin() + got * info.channels);
    sf_close(f);
    a.rate = info.samplerate;
    a.channels = info.channels;
    a.format = info.format;
    for (size_t i = 0; i < all.size(); i += static_cast<size_t>(info.channels)) a.left.push_back(all[i]);
    return a;
}

// A mono sound file at 48 kHz of n samples of f(i).
template <class F>
void write_sound(const std::string& path, size_t n, F f) {
    SF_INFO info{};
    info.samplerate = 48000;
    info.channels = 1;
    info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    ASSERT_NE(file, nullptr);
    std::vector<float> s(n);
    for (size_t i = 0; i < n; ++i) s[i] = static_cast<float>(f(static_cast<double>(i)));
    sf_writef_float(file, s.data(), static_cast<sf_count_t>(n));
    sf_close(file);
}

// 20 ms at full level on its first sample, decaying: easy to find to the sample.
void write_click(const std::string& path) {
    write_sound(path, 960, [](double i) { return std::exp(-i / 80); });
}

// A rhythm as a slot file holds it: the cells that are on, where they stand, the loop
// end and the tracks' sounds. Tempo level 5.
struct Rhythm {
    const char* name;
    std::vector<std::pair<int, double>> on;  // step id, x
    double ending;
    int sounds[3];
};

// Two of the built-in rhythms, cells nudged off the grid and loop ends off the playhead's.
const Rhythm kChoby{"choby", {{1, 64}, {2, 208}, {3, 352}, {5, 624}, {24, 480}, {27, 816}, {28, 1024}}, 1102, {2, 3, 34}};
const Rhythm kZafa{"Zafa",
                   {{1, 64}, {5, 672}, {22, 208}, {23, 288}, {24, 368}, {25, 512}, {27, 816}, {28, 960}, {42, 208},
                    {43, 288}, {44, 368}, {45, 512}, {47, 816}, {48, 960}},
                   1210,
                   {23, 21, 11}};

// Track 2's step 1 nudged three frames before step 1: it sounds at the file's end.
const Rhythm kEarly{"early", {{1, 64}, {21, 16}, {3, 320}}, 1280, {2, 3, 34}};

double loop_frames(double ending) { return std::ceil(ending / 16); }
// The file starts where the playhead stands on step 1 (x 64, frame 4 of the loop), or at
// the loop's start in a loop too short to reach it.
double step1_frame(double frames) { return frames > 4 ? 4 : 0; }
// The frame of the file in which a cell at x sounds, in its first loop: those before step
// 1 sound at the loop's end.
double file_frame(double x, double frames) { return std::fmod(x / 16 - step1_frame(frames) + frames, frames); }
double fps_of(int level) { return 5.0 * (level + 1); }

struct Export : ::testing::Test {
    test::TempDir dir;
    SndfileDecoder decoder;
    SndfileWriter writer;
    std::string data() { return dir.path() + "/data"; }
    std::string sound(int index) { return data() + "/sounds/snd" + std::to_string(index + 1) + ".wav"; }
    void SetUp() override { std::filesystem::create_directories(data() + "/sounds"); }

    void save(const Rhythm& r, int slot, std::string* code = nullptr) {
        test::NoImages images;
        World w(images);
        test::add_cells(w);
        GlobalState g;
        for (const auto& [id, x] : r.on) {
            g.r[static_cast<size_t>(id)] = 1;
            w.find(cell_kind(id))->x = x;
        }
        g.ending = r.ending;
        for (int t = 1; t <= kTracks; ++t) {
            g.sndd(t) = r.sounds[t - 1];
            g.snddb(t) = std::string(kSoundTable[static_cast<size_t>(r.sounds[t - 1])].label);
        }
        FileStorage storage(data());
        ASSERT_TRUE(write_slot_file(storage, g, w, slot));
        if (code) *code = encode_beat(g, w);
    }

    // Exports; the status, and what it said.
    int run(ExportOptions o, std::string* said = nullptr) {
        std::ostringstream out, err;
        const int status = run_export(o, data(), STEPBEAT_SOUNDS_DIR, decoder, writer, out, err);
        if (said) *said = out.str() + err.str();
        EXPECT_EQ(status, 0) << err.str();
        return status;
    }
    ExportOptions slot_export(const std::string& name, int slot) {
        ExportOptions o;
        o.out = dir.path() + "/" + name;
        o.source = ExportSource::slot;
        o.slot = slot;
        return o;
    }
};

// Onsets by energy: the first sample whose energy rises above the threshold after a
// stretch of silence.
std::vector<long long> onsets(const std::vector<float>& x) {
    std::vector<long long> found;
    size_t quiet = 1000;
    for (size_t i = 0; i < x.size(); ++i) {
        const float e = x[i] * x[i];
        if (e > 0.05f * 0.05f && quiet >= 300) found.push_back(static_cast<long long>(i));
        quiet = e > 1e-6f ? 0 : quiet + 1;
    }
    return found;
}

TEST_F(Export, TheFileIsTheLoopsFramesToTheSampleAndThenTheTail) {
    // One sound of a known length, on a cell at the file's last frame (the one before step
    // 1's: it sounds at the end), so that it rings past the end: without --seamless the
    // tail is exactly its rest.
    constexpr size_t kRing = 24000;
    write_sound(sound(2), kRing, [](double i) { return 0.5 * std::exp(-i / 8000) * std::sin(i / 10); });
    struct Case {
        double ending;
        int level;
        long long loops;
    };
    for (const Case c : {Case{1280, 5, 1}, Case{1102, 10, 4}, Case{1210, 1, 2}, Case{512, 7, 3}, Case{16, 10, 5}}) {
        const double frames = loop_frames(c.ending);
        const Rhythm r{"last frame", {{10, 16 * std::fmod(step1_frame(frames) - 1 + frames, frames)}}, c.ending, {2, 3, 34}};
        save(r, 1);
        for (bool seamless : {false, true}) {
            SCOPED_TRACE("ending " + std::to_string(c.ending) + " level " + std::to_string(c.level) +
                         (seamless ? " seamless" : ""));
            ExportOptions o = slot_export("len.wav", 1);
            o.loops = c.loops;
            o.tempo = c.level;
            o.seamless = seamless;
            std::string said;
            ASSERT_EQ(run(o, &said), 0);
            const Audio a = read_audio(o.out);
            const double k = static_cast<double>(c.loops) * frames;
            const long long end = std::llround(k * kRate / fps_of(c.level));
            const long long last = std::llround((k - 1) * kRate / fps_of(c.level));
            const long long tail = seamless ? 0 : std::max(0LL, last + static_cast<long long>(kRing) - end);
            EXPECT_EQ(static_cast<long long>(a.left.size()), end + tail);
            EXPECT_NE(said.find(" = " + std::to_string(end) + " samples"), std::string::npos) << said;
        }
    }
}

TEST_F(Export, EveryOnsetLandsOnItsFramesSampleForNudgedCellsAndAnOddLoopEnd) {
    for (const Rhythm* r : {&kChoby, &kZafa, &kEarly}) {
        for (int t = 0; t < 3; ++t) write_click(sound(r->sounds[t]));
        save(*r, 2);
        for (int level : {1, 5, 10}) {
            SCOPED_TRACE(std::string(r->name) + " level " + std::to_string(level));
            ExportOptions o = slot_export("onsets.wav", 2);
            o.loops = 4;
            o.tempo = level;
            ASSERT_EQ(run(o), 0);
            // A cell at x sounds when the playhead reaches it: frame x / 16 of every loop,
            // counted in the file from step 1's frame.
            std::set<double> frames;
            for (const auto& [id, x] : r->on) frames.insert(file_frame(x, loop_frames(r->ending)));
            std::vector<long long> want;
            for (int loop = 0; loop < 4; ++loop)
                for (double f : frames)
                    want.push_back(std::llround((loop * loop_frames(r->ending) + f) * kRate / fps_of(level)));
            const std::vector<long long> got = onsets(read_audio(o.out).left);
            ASSERT_EQ(got.size(), want.size());
            for (size_t i = 0; i < want.size(); ++i) EXPECT_LE(std::llabs(got[i] - want[i]), 1) << "onset " << i;
        }
    }
}

TEST_F(Export, ASeamlessLoopIsTheSteadyStateAndItsEndFlowsIntoItsStart) {
    // A decaying tone of 1.5 s on two steps of a 32-frame loop: it rings across several
    // loop ends, so the file's start holds the decays of its own end. Neither is step 1,
    // whose onset would be the junction.
    write_sound(sound(2), 72000, [](double i) { return 0.4 * std::exp(-i / 24000) * std::sin(2 * M_PI * 200 * i / kRate); });
    save(Rhythm{"ringing", {{2, 192}, {4, 448}}, 512, {2, 3, 34}}, 3);
    for (int level : {5, 10}) {
        SCOPED_TRACE("level " + std::to_string(level));
        ExportOptions o = slot_export("seamless.wav", 3);
        o.loops = 1;
        o.tempo = level;
        o.seamless = true;
        ASSERT_EQ(run(o), 0);
        const std::vector<float> x = read_audio(o.out).left;
        const size_t n = x.size();
        ASSERT_GT(n, 2000u);
        // No step at the junction: it is no larger than the tone's own steps just before.
        float local = 0;
        for (size_t i = n - 200; i + 1 < n; ++i) local = std::max(local, std::fabs(x[i + 1] - x[i]));
        EXPECT_LE(std::fabs(x[0] - x[n - 1]), 1.5f * local + 1e-4f);
        // The energy goes on: 10 ms before the end and 10 ms after the start agree.
        const auto rms = [&](size_t from) {
            double e = 0;
            for (size_t i = from; i < from + 480; ++i) e += double(x[i]) * x[i];
            return std::sqrt(e / 480);
        };
        ASSERT_GT(rms(0), 0.01);
        EXPECT_NEAR(20 * std::log10(rms(0) / rms(n - 480)), 0.0, 1.0);

        // At 30 fps a loop is a whole number of samples: the file then equals, sample for
        // sample, a loop of a long plain render once every earlier decay has come in.
        if (level != 5) continue;
        ExportOptions lo = slot_export("long.wav", 3);
        lo.loops = 6;
        lo.tempo = level;
        ASSERT_EQ(run(lo), 0);
        const std::vector<float> y = read_audio(lo.out).left;
        ASSERT_GE(y.size(), 5 * n);
        float worst = 0;
        for (size_t i = 0; i < n; ++i) worst = std::max(worst, std::fabs(y[4 * n + i] - x[i]));
        EXPECT_LE(worst, 1.0f / 32768);
    }
}

TEST_F(Export, AScriptsRhythmIsInTheFileFromItsFirstLoop) {
    write_click(sound(2));
    std::ofstream(dir.path() + "/late.txt") << "70 tap obj1\n";
    ExportOptions o;
    o.out = dir.path() + "/late.wav";
    o.source = ExportSource::script;
    o.script = dir.path() + "/late.txt";
    o.loops = 1;
    std::string said;
    ASSERT_EQ(run(o, &said), 0);
    EXPECT_EQ(said.find("warning"), std::string::npos) << said;
    // Step 1 is the file's first sample, as a listener who drops it at a bar's start hears it.
    const std::vector<long long> got = onsets(read_audio(o.out).left);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0], 0);
}

// Every audio row of the format table, written through libsndfile, is the container and
// encoding its extension names, whatever the name's case. A row this table does not know
// fails: its encoding wants a case here (and in sndfile_writer.cpp's mapping).
TEST_F(Export, EveryFormatIsTheOneItsExtensionNames) {
    save(kChoby, 4);
    struct Case {
        const char* ext;
        int format;  // libsndfile's container | encoding, as it reads the file back
    };
    const Case known[] = {{".wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16},
                          {".flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_24},
                          {".ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS},
                          {".opus", SF_FORMAT_OGG | SF_FORMAT_OPUS},
                          {".mp3", SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III}};
    int audio_rows = 0;
    for (const ExportFormat& f : kExportFormats) {
        if (f.sink != ExportSink::audio) continue;
        SCOPED_TRACE(f.ext);
        ++audio_rows;
        const Case* c = std::find_if(std::begin(known), std::end(known),
                                     [&](const Case& k) { return std::string(k.ext) == f.ext; });
        ASSERT_NE(c, std::end(known)) << "no libsndfile format known for " << f.ext;
        std::string name = std::string("a") + f.ext;
        if (audio_rows % 2 == 0)
            for (char& ch : name) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        ExportOptions o = slot_export(name, 4);
        o.loops = 1;
        ASSERT_EQ(run(o), 0);
        const Audio a = read_audio(o.out);
        EXPECT_EQ(a.format & (SF_FORMAT_TYPEMASK | SF_FORMAT_SUBMASK), c->format);
        EXPECT_EQ(a.rate, 48000);
        EXPECT_EQ(a.channels, 2);
        float peak = 0;
        for (float v : a.left) peak = std::max(peak, std::fabs(v));
        EXPECT_GT(peak, 0.1f);
    }
    EXPECT_EQ(audio_rows, static_cast<int>(std::size(known)));
}

// Wherever the formats are listed for the user (the usage line, export's help, the
// refusal of a name with none of them, the command line's refusal of no name), every
// row of the table is, in its order.
TEST_F(Export, EveryFormatIsOfferedWhereTheFormatsAreListed) {
    std::ostringstream out, err;
    ExportOptions o = slot_export("beat.xyz", 1);
    ASSERT_EQ(run_export(o, data(), STEPBEAT_SOUNDS_DIR, decoder, writer, out, err), 2);
    CommandLine cl;
    std::string refused;
    ASSERT_FALSE(parse_command_line({"export"}, cl, refused));
    const std::string lists[] = {kUsage, export_help_text(""), err.str(), refused};
    for (const std::string& said : lists) {
        SCOPED_TRACE(said);
        size_t at = 0;
        for (const ExportFormat& f : kExportFormats) {
            const size_t found = said.find(f.ext, at);
            ASSERT_NE(found, std::string::npos) << f.ext;
            at = found + 1;
        }
    }
}

// The table's extensions are what OUT is told by: each one, in any case, names its own
// row; a name that only looks like one names none.
TEST(ExportFormats, EachExtensionNamesItsRow) {
    std::set<std::string> seen;
    for (const ExportFormat& f : kExportFormats) {
        SCOPED_TRACE(f.ext);
        const std::string ext = f.ext;
        ASSERT_GE(ext.size(), 2u);
        EXPECT_EQ(ext[0], '.');
        EXPECT_TRUE(std::none_of(ext.begin(), ext.end(),
                                 [](char ch) { return std::isupper(static_cast<unsigned char>(ch)); }));
        EXPECT_TRUE(seen.insert(ext).second) << "twice";
        std::string upper = "dir.x/Beat" + ext;
        for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        EXPECT_EQ(export_format_of("beat" + ext), &f);
        EXPECT_EQ(export_format_of(upper), &f);
        EXPECT_EQ(export_format_of(ext), nullptr);  // a hidden file's name, no extension
        EXPECT_EQ(export_format_of("beat" + ext + ".txt"), nullptr);
    }
    EXPECT_EQ(export_format_of("beat"), nullptr);
    EXPECT_EQ(export_format_of("beat.wav/"), nullptr);
}

TEST_F(Export, ALengthOfLessThanOneFrameIsRefusedAndOneFrameIsWritten) {
    write_click(sound(2));
    save(kChoby, 5);
    struct Case {
        double seconds;
        int level;
        long long samples;  // -1: refused
    };
    // A frame lasts 1/30 s at level 5 and 1/55 s at level 10.
    for (const Case c : {Case{0.00001, 5, -1}, Case{1.0 / 31, 5, -1}, Case{1.0 / 56, 10, -1}, Case{1.0 / 30, 5, 1600},
                         Case{1.0 / 55, 10, 873}, Case{0.05, 5, 2400}}) {
        SCOPED_TRACE(std::to_string(c.seconds) + " s at level " + std::to_string(c.level));
        ExportOptions o = slot_export("short.wav", 5);
        o.seconds = c.seconds;
        o.tempo = c.level;
        std::ostringstream out, err;
        std::filesystem::remove(o.out);
        const int status = run_export(o, data(), STEPBEAT_SOUNDS_DIR, decoder, writer, out, err);
        if (c.samples < 0) {
            EXPECT_EQ(status, 2);
            EXPECT_NE(err.str().find("is less than one frame"), std::string::npos) << err.str();
            EXPECT_FALSE(std::filesystem::exists(o.out));
        } else {
            EXPECT_EQ(status, 0) << err.str();
            // The length asked for, and step 1's click ringing out after it.
            EXPECT_NE(out.str().find(" = " + std::to_string(c.samples) + " samples"), std::string::npos) << out.str();
            EXPECT_EQ(static_cast<long long>(read_audio(o.out).left.size()), std::max(c.samples, 960LL));
            EXPECT_EQ(err.str().find("warning"), std::string::npos) << err.str();
        }
    }
}

std::string file_bytes(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

// A beat code is loaded as a slot's tap loads its slot: the export of a rhythm's code,
// or of its link, is the export of the slot that holds it, byte for byte, as WAV
// (seamless too) and as MIDI.
TEST_F(Export, ABeatCodeExportsAsItsSlotDoes) {
    int slot = 0;
    for (const Rhythm* r : {&kChoby, &kZafa, &kEarly}) {
        SCOPED_TRACE(r->name);
        std::string code;
        save(*r, ++slot, &code);
        for (const char* name : {"a.wav", "a.mid"}) {
            for (bool seamless : {false, true}) {
                ExportOptions from_slot = slot_export(std::string("slot-") + name, slot);
                from_slot.seamless = seamless;
                ASSERT_EQ(run(from_slot), 0);
                ExportOptions from_code = from_slot;
                from_code.out = dir.path() + "/code-" + name;
                from_code.source = ExportSource::code;
                from_code.code = slot % 2 ? code : beat_link("https://example.org/b/", code);
                ASSERT_EQ(run(from_code), 0);
                EXPECT_TRUE(file_bytes(from_code.out) == file_bytes(from_slot.out)) << name << " seamless " << seamless;
            }
        }
    }
}

// A code that does not read is one line and status 2; nothing is written.
TEST_F(Export, ABadBeatCodeIsRefusedAndWritesNothing) {
    std::string code;
    save(kChoby, 1, &code);
    std::string altered = code;
    altered[altered.size() / 2] = altered[altered.size() / 2] == 'A' ? 'B' : 'A';
    std::vector<uint8_t> later = {kBeatCodeVersion + 1, 0};
    for (const std::string& bad : {code.substr(0, code.size() - 3), altered, beat_detail::seal(later), std::string()}) {
        ExportOptions o;
        o.out = dir.path() + "/bad.wav";
        o.source = ExportSource::code;
        o.code = bad;
        std::ostringstream out, err;
        EXPECT_EQ(run_export(o, data(), STEPBEAT_SOUNDS_DIR, decoder, writer, out, err), 2) << bad;
        const std::string said = err.str();
        EXPECT_EQ(said.rfind("stepbeat: --code takes a beat code or its link: ", 0), 0u) << said;
        EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
        EXPECT_FALSE(std::filesystem::exists(o.out));
    }
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);  // data/ alone
}

TEST(PresetButtonKind, FindsAPresetByItsNameInAnyCaseAndListsTheFiveOtherwise) {
    struct Case {
        const char* name;
        const char* kind;
    };
    for (const Case c : {Case{"choby", "choby_o"}, Case{"ROCK", "rock_o"}, Case{"house", "house_o"},
                         Case{"Balady", "balady_o"}, Case{"zAfA", "zafa"}, Case{"disco", ""}, Case{"", ""}}) {
        SCOPED_TRACE(c.name);
        std::string kind, error;
        EXPECT_EQ(preset_button_kind(c.name, kind, error), *c.kind != '\0');
        if (*c.kind) {
            EXPECT_EQ(kind, c.kind);
        } else {
            EXPECT_NE(error.find("choby, Rock, House, Balady, Zafa"), std::string::npos) << error;
        }
    }
}

}  // namespace
}  // namespace sb
