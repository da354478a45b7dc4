// Slot files on the real app: a rhythm written and read back field for field, names
// that the INI syntax would break, the file's keys and order, and hand-edited files.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>

#include "model/step_ids.hpp"
#include "saves/slot_file.hpp"
#include "sequencer/resets.hpp"
#include "sounds/sound_table.hpp"
#include "support/harness.hpp"

namespace sb {
namespace {

using test::Harness;
namespace fs = std::filesystem;

// The record's fields that a slot file holds besides the names.
const std::set<std::string>& stored_fields() {
    static const std::set<std::string> names = [] {
        std::set<std::string> s;
        for (int id : kStepIds) s.insert("r" + std::to_string(id));
        for (const char* n : {"ending", "sndd1", "sndd2", "sndd3", "snddb1", "snddb2", "snddb3", "speedb", "frame_rate"})
            s.insert(n);
        return s;
    }();
    return names;
}

// The keys of a slot file as they stand in it, with their raw values.
std::vector<std::pair<std::string, std::string>> raw_keys(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<std::pair<std::string, std::string>> keys;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line == "[SAVE]") continue;
        const size_t eq = line.find('=');
        if (eq == std::string::npos) {
            keys.emplace_back("?" + line, "");
            continue;
        }
        auto trim = [](std::string s) {
            while (!s.empty() && s.back() == ' ') s.pop_back();
            while (!s.empty() && s.front() == ' ') s.erase(0, 1);
            return s;
        };
        keys.emplace_back(trim(line.substr(0, eq)), trim(line.substr(eq + 1)));
    }
    return keys;
}

// Key order of slot n, by the rule of the format rather than by the code's table.
std::vector<std::string> expected_keys(int n) {
    std::vector<std::string> k{std::to_string(100 + n)};
    for (int first : {1, 21, 41})
        for (int i = 0; i < 10; ++i) k.push_back(std::to_string(first + i));
    for (int i = 51; i <= 59; ++i) k.push_back(std::to_string(i));
    for (int i = 61; i <= 90; ++i) k.push_back(std::to_string(i));
    return k;
}

class SlotFile : public ::testing::Test {
protected:
    void SetUp() override { h.to_main(); }
    Context ctx() { return Context{h.state(), h.world(), h.hs->services, settings}; }
    std::string path(int n) const { return h.dir.path() + "/data/" + slot_file_name(n); }
    void write_fixture(int n, const std::string& text) { std::ofstream(path(n), std::ios::binary) << text; }
    // As a load does it: resets, then the file.
    void load(int n) {
        Context c = ctx();
        resets(c);
        read_slot_file(c, n);
    }
    double x_of(int id) { return h.el(cell_kind(id)).x; }

    Harness h;
    Settings settings = default_settings();
};

TEST_F(SlotFile, ARhythmComesBackFieldForField) {
    GlobalState& g = h.state();
    for (int id : kStepIds) g.r[static_cast<size_t>(id)] = (id * 7) % 3 == 0 ? 1 : 0;
    g.ending = 1102;
    g.frame_rate = 45;
    g.speedb = 8;
    const int rows[3] = {0, 27, 49};
    for (int t = 1; t <= 3; ++t) {
        g.sndd(t) = rows[t - 1];
        g.snddb(t) = std::string(kSoundTable[static_cast<size_t>(rows[t - 1])].label);
    }
    // Nudged cells, one pushed off the grid's left edge.
    h.el("obj1").x = -16;
    h.el("obj4").x += 48;
    h.el("obj22").x -= 32;
    h.el("obj50").x += 16;
    g.save[6] = "Nudged beat";
    std::vector<double> xs;
    for (int id : kStepIds) xs.push_back(x_of(id));
    const auto before = g.fields();
    Context c = ctx();
    ASSERT_TRUE(write_slot_file(c, 6));

    resets(c);
    const auto after_reset = g.fields();
    ASSERT_NE(after_reset, before);
    read_slot_file(c, 6);
    const auto after = g.fields();
    for (size_t i = 0; i < after.size(); ++i) {
        const std::string& name = after[i].first;
        // Stored fields come back; every other field is as the reset left it.
        const auto& want = stored_fields().count(name) ? before[i].second : after_reset[i].second;
        EXPECT_EQ(after[i].second, want) << name << ": " << after[i].second.text();
    }
    for (size_t i = 0; i < kStepIds.size(); ++i) EXPECT_EQ(x_of(kStepIds[i]), xs[i]) << cell_kind(kStepIds[i]);
    EXPECT_EQ(read_slot_name(c, 6), Value("Nudged beat"));
    EXPECT_EQ(h.app->frame_rate(), 45);

    // Plain decimals in the file, readable and editable by hand.
    const auto keys = raw_keys(path(6));
    std::map<std::string, std::string> by_key(keys.begin(), keys.end());
    EXPECT_EQ(by_key["51"], "1102");
    EXPECT_EQ(by_key["59"], "45");
    EXPECT_EQ(by_key["61"], "-16");
    EXPECT_EQ(by_key["57"], "tik2");
}

TEST_F(SlotFile, HoldsExactlyTheSeventyKeysInOrderWhateverTheOldFileHeld) {
    // A hand-edited file with keys the app never writes: they do not survive a save.
    write_fixture(7, "; mine\n[SAVE]\n60=1\n101=other slot\n107=old\n[OTHER]\nx=1\n");
    for (int n : {7, 1, 10}) {
        h.state().save[static_cast<size_t>(n)] = "slot " + std::to_string(n);
        Context c = ctx();
        ASSERT_TRUE(write_slot_file(c, n));
        std::vector<std::string> keys;
        for (const auto& [k, v] : raw_keys(path(n))) keys.push_back(k);
        EXPECT_EQ(keys, expected_keys(n)) << slot_file_name(n);
    }
    std::ifstream in(path(7));
    std::string first;
    std::getline(in, first);
    EXPECT_EQ(first, "[SAVE]");
}

TEST_F(SlotFile, ASecondWriteReplacesTheFirstAndLeavesOneFile) {
    Context c = ctx();
    h.state().save[2] = "first";
    h.state().ending = 640;
    ASSERT_TRUE(write_slot_file(c, 2));
    h.state().save[2] = "second";
    h.state().ending = 896;
    ASSERT_TRUE(write_slot_file(c, 2));
    load(2);
    EXPECT_EQ(h.state().ending, 896);
    EXPECT_EQ(read_slot_name(c, 2), Value("second"));
    std::vector<std::string> files;
    for (const auto& e : fs::directory_iterator(h.dir.path() + "/data")) files.push_back(e.path().filename());
    EXPECT_EQ(files, std::vector<std::string>{"save2.ini"});
}

TEST_F(SlotFile, EveryNameThePromptCanDeliverReadsBackUnchanged) {
    std::string long_mixed;
    while (long_mixed.size() < 10000) long_mixed += "n\xc3\xa9 #;=[]'\"\\\n";
    long_mixed.resize(10000);
    const std::vector<std::string> names = {
        " ", "  both ends  ", " leading", "trailing ", "\t tab \t", "it's", "\"quoted\"", "'single'", "`back`",
        "#hash", "a # b", ";semi", "a;b", "=", "key=value", "==", "[SAVE]", "[", "]", "[x]\n1=1", "back\\slash",
        "\\", "\\n", "\\x41", "line\nbreak", "\n", "\r\n", "cr\ronly", "ends with newline\n", "\nstarts", "%",
        "%41", "100%", "%%", "%zz", "<<<EOF", "EOF>>>", "0", "1280", "-0", "1e3", "nan",
        "caf\xc3\xa9", "\xf0\x9f\xa5\x81 drum", "\xe0\xa4\xa8\xe0\xa4\xae\xe0\xa4\xb8\xe0\xa5\x8d\xe0\xa4\xa4\xe0\xa5\x87",
        "\xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d", "e\xcc\x81", "\xef\xbb\xbf" "bom", "line\xe2\x80\xa8sep",
        "\xf0\x9f\x91\xa9\xe2\x80\x8d\xf0\x9f\x91\xa9\xe2\x80\x8d\xf0\x9f\x91\xa7", "\x7f", "\x01\x02\x1f",
        std::string(10000, 'w'), long_mixed, std::string(5000, ' '),
    };
    Context c = ctx();
    for (size_t i = 0; i < names.size(); ++i) {
        const int n = static_cast<int>(i % kSlotCount) + 1;
        h.state().save[static_cast<size_t>(n)] = names[i];
        ASSERT_TRUE(write_slot_file(c, n)) << i;
        EXPECT_EQ(read_slot_name(c, n), Value(names[i])) << "name " << i;
        // The rhythm after it is not disturbed by what the name holds.
        load(n);
        EXPECT_EQ(h.state().frame_rate, 30) << "name " << i;
        EXPECT_EQ(x_of(50), default_x(50)) << "name " << i;
    }
}

// A hand-edited label or name of up to 900 KB (the file limit is 1 MiB) is kept to what
// can be shown, cut on a character with "…" after it, so that drawing and tracing it
// every frame stays cheap; a realistic one stays whole, and the file is only read.
TEST_F(SlotFile, AHugeLabelOrNameIsKeptToWhatCanBeShownAndTheFileIsOnlyRead) {
    const auto repeat = [](const std::string& unit, size_t bytes) {
        std::string s;
        while (s.size() + unit.size() <= bytes) s += unit;
        return s;
    };
    const std::string ellipsis = "\xE2\x80\xA6";
    struct Case {
        const char* what;
        std::string text;
        bool whole;
    };
    const Case labels[] = {
        {"a table label", "kick1", true},
        {"200 bytes of letters and '#'", repeat("caf\xC3\xA9 ritm#", 200), true},
        {"exactly the bound", std::string(kMaxKeptLabel, 'x'), true},
        {"one byte over", std::string(kMaxKeptLabel + 1, 'x'), false},
        {"200 KB of Cyrillic", repeat("\xD1\x80\xD0\xB8\xD1\x82\xD0\xBC#", 200000), false},
        {"900 KB of four-byte characters", repeat("\xF0\x9F\xA5\x81", 900000), false},
    };
    Context c = ctx();
    for (const Case& k : labels) {
        SCOPED_TRACE(k.what);
        // The name fills the file up to just under its 1 MiB limit.
        const std::string text =
            "[SAVE]\n106=" + repeat("name ", 1000000 - k.text.size()) + "\n1=1\n55=" + k.text + "\n59=30\n";
        write_fixture(6, text);
        load(6);
        const Value& got = h.state().snddb1;
        ASSERT_TRUE(got.is_text());
        const std::string& kept = got.text_ref();
        if (k.whole) {
            EXPECT_EQ(kept, k.text);
        } else {
            ASSERT_GE(kept.size(), kMaxKeptLabel - 3 + ellipsis.size());
            EXPECT_LE(kept.size(), kMaxKeptLabel + ellipsis.size());
            EXPECT_EQ(kept.substr(kept.size() - ellipsis.size()), ellipsis);
            const std::string start = kept.substr(0, kept.size() - ellipsis.size());
            EXPECT_EQ(k.text.compare(0, start.size(), start), 0) << "the start of the label";
            // Cut between characters: the start is whole UTF-8.
            const std::string next = k.text.substr(start.size(), 1);
            EXPECT_NE(static_cast<unsigned char>(next[0]) & 0xC0, 0x80);
        }
        EXPECT_EQ(h.state().r[1], 1) << "the rest of the file still reads";
        // The name, 100 KB to 1 MB, is kept to its bound too.
        const Value name = read_slot_name(c, 6);
        ASSERT_TRUE(name.is_text());
        EXPECT_LE(name.text_ref().size(), kMaxKeptName + ellipsis.size());
        EXPECT_EQ(name.text_ref().substr(0, 10), "name name ");
        // What a frame draws of them is small: the label on track 1's first cell, on the
        // sound screen, and the name on its card.
        h.step();
        for (const DrawnText& t : h.last_texts) EXPECT_LE(t.text.size(), kMaxKeptLabel + ellipsis.size()) << t.text.substr(0, 40);
        std::ifstream in(path(6), std::ios::binary);
        const std::string after((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_TRUE(after == text) << "the file is as it was";
    }
}

TEST_F(SlotFile, MissingKeysReadAsTheirDefaults) {
    write_fixture(3, "[SAVE]\n103=Just a name\n1=1\n");
    Context c = ctx();
    EXPECT_EQ(read_slot_name(c, 3), Value("Just a name"));
    load(3);
    const GlobalState& g = h.state();
    EXPECT_EQ(g.frame_rate, 30);
    EXPECT_EQ(g.ending, 0);
    EXPECT_EQ(g.snddb1, Value(0.0));
    EXPECT_EQ(g.snddb3, Value(0.0));
    EXPECT_EQ(g.sndd2, 0);
    EXPECT_EQ(g.speedb, 0);
    EXPECT_EQ(g.r[1], 1);
    EXPECT_EQ(g.r[2], 0);
    EXPECT_EQ(x_of(1), 0);
    EXPECT_EQ(x_of(50), 0);
    // The missing label is drawn as "0" above track 1's first cell.
    h.step();
    const Element& obj1 = h.el("obj1");
    EXPECT_EQ(h.text_at(obj1.x, obj1.y - 10), "0");

    write_fixture(4, "[SAVE]\n51=640\n");
    EXPECT_EQ(read_slot_name(c, 4), Value(0.0)) << "no name key: the number 0";
}

TEST_F(SlotFile, AFileInStandardIniFormAsSomeoneTypesItLoads) {
    // A byte-order mark, CRLF line ends, comments, spaces around '=', a lower-case section.
    write_fixture(5,
                  "\xef\xbb\xbf; my rhythm\r\n# typed by hand\r\n[save]\r\n105 = Hand made\r\n1 = 1\r\n21=1\r\n"
                  "51 = 1280\r\n52 = 37\r\n55 = kick1\r\n58 = 5\r\n59 = 30\r\n61 = 64\r\n71 = 192\r\n");
    Context c = ctx();
    EXPECT_EQ(read_slot_name(c, 5), Value("Hand made"));
    load(5);
    const GlobalState& g = h.state();
    EXPECT_EQ(g.r[1], 1);
    EXPECT_EQ(g.r[21], 1);
    EXPECT_EQ(g.ending, 1280);
    EXPECT_EQ(g.sndd1, 37);
    EXPECT_EQ(g.snddb1, Value("kick1"));
    EXPECT_EQ(g.speedb, 5);
    EXPECT_EQ(g.frame_rate, 30);
    EXPECT_EQ(x_of(1), 64);
    EXPECT_EQ(x_of(21), 192);
}

// Each row: a key, the text a hand put there, and what the record reads from it.
TEST_F(SlotFile, AValueThatIsNotANumberReadsAsItsKeysDefault) {
    struct Case {
        const char* key;
        const char* text;
        const char* field;  // or "x<id>" for a cell
        double want;
    };
    const Case cases[] = {
        {"1", "yes", "r1", 0},          {"2", "1.0", "r2", 1},         {"3", " 1 ", "r3", 1},
        {"4", "01", "r4", 1},           {"5", "one", "r5", 0},         {"51", "abc", "ending", 0},
        {"52", "0x10", "sndd1", 0},     {"53", "1e999", "sndd2", 0},   {"54", "", "sndd3", 0},
        {"58", "fast", "speedb", 0},    {"59", "quick", "frame_rate", 30}, {"59", "", "frame_rate", 30},
        {"61", "1 280", "x1", 0},       {"62", "128px", "x2", 0},      {"63", "+192", "x3", 192},
        {"64", "-64", "x4", -64},       {"65", "3.2e2", "x5", 320},    {"66", "1,5", "x6", 0},
        {"51", "inf", "ending", 0},     {"51", "nan", "ending", 0},    {"51", "1102", "ending", 1102},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(k.key) + "=" + k.text);
        write_fixture(8, std::string("[SAVE]\n108=x\n") + k.key + "=" + k.text + "\n");
        load(8);
        const std::string f = k.field;
        const double got = f[0] == 'x' ? x_of(std::stoi(f.substr(1))) : state_field(f)->get(h.state()).number();
        EXPECT_EQ(got, k.want);
    }
}

TEST_F(SlotFile, AFrameRateOutsideTenToFiftyFiveIsBroughtIntoIt) {
    const std::pair<const char*, double> cases[] = {
        {"0", 10},     {"5", 10},   {"-30", 10}, {"9.99", 10}, {"10", 10},       {"37", 37},
        {"55", 55},    {"55.5", 55}, {"1000", 55}, {"1e300", 55}, {"-1e300", 10}, {"1e999", 30},
    };
    for (const auto& [text, want] : cases) {
        write_fixture(9, std::string("[SAVE]\n59=") + text + "\n");
        load(9);
        EXPECT_EQ(h.state().frame_rate, want) << text;
        EXPECT_EQ(h.app->frame_rate(), want) << text;
        // The loop keeps running at that rate.
        h.step(3);
    }
}

// Track 1's sound index from the file; tracks 2 and 3 play sounds 7 and 49.
TEST_F(SlotFile, ASoundIndexOutsideTheTablePlaysNothingAndNoOtherSound) {
    for (const char* bad : {"50", "-1", "2.5", "49.999", "-0.5", "1e300", "77"}) {
        SCOPED_TRACE(bad);
        write_fixture(10, std::string("[SAVE]\n110=odd sound\n1=1\n21=1\n41=1\n51=1280\n52=") + bad +
                              "\n53=7\n54=49\n55=what\n59=55\n61=64\n71=64\n81=64\n");
        load(10);
        EXPECT_FALSE(sound_index_valid(h.state().sndd1));
        h.plays.clear();
        h.step(85);  // one full loop and a bit: every cell passes once or twice
        std::multiset<int> heard;
        for (const auto& p : h.plays) heard.insert(p.asset);
        EXPECT_GE(heard.count(7), 1u);
        EXPECT_EQ(heard.count(7), heard.count(49));
        EXPECT_EQ(heard.size(), heard.count(7) + heard.count(49)) << "another sound played";
    }
}

// A flag is on only when it is exactly 1; anything else reads as off, so the cell is
// silent, shows off and a tap turns it on.
TEST_F(SlotFile, AFlagOtherThanOneIsOff) {
    for (const char* odd : {"2", "0.5", "-1", "1.0000001", "true"}) {
        SCOPED_TRACE(odd);
        write_fixture(1, std::string("[SAVE]\n101=x\n1=") + odd + "\n51=1280\n52=7\n59=55\n61=64\n");
        load(1);
        EXPECT_EQ(h.state().r[1], 0);
        h.plays.clear();
        h.step(85);
        EXPECT_TRUE(h.plays.empty());
    }
    h.tap("obj1");
    h.step(2);
    EXPECT_EQ(h.state().r[1], 1);
}

}  // namespace
}  // namespace sb
