// Beat codes: every built-in rhythm and a thousand random ones come back exactly through
// a code; codes that are cut, altered, from a later version or out of range are refused;
// a code's odd values are read as a hand-edited slot file's.
#include <gtest/gtest.h>

#include <map>
#include <random>

#include "model/step_ids.hpp"
#include "model/tempo.hpp"
#include "saves/beat_code.hpp"
#include "saves/slot_file.hpp"
#include "sequencer/resets.hpp"
#include "sounds/sound_table.hpp"
#include "support/harness.hpp"
#include "rhythm_values.hpp"

namespace sb {
namespace {

using test::Harness;
using test::rhythm_of;

// Sends rhythms through encode_beat, decode_beat and load_beat and compares what arrives with what
// was sent. The fixture holds two separate harnesses: a test sets a rhythm up in `from`, carry()
// moves it into `to`, and rhythm_of() compares the two. Only the code string passes between them,
// so a value lost on the way shows as a difference. The BeatCodeFaults tests need no second
// harness: they mostly build payloads byte by byte with Bytes, seal them and check how decode_beat
// answers.
class BeatCodeTest : public ::testing::Test {
protected:
    void SetUp() override {
        from.to_main();
        to.to_main();
    }
    // The code of `from`'s rhythm, loaded into `to` as a slot's load does it.
    std::string carry() {
        const std::string code = encode_beat(from.state(), from.world());
        BeatCode decoded;
        std::string why;
        // ASSERT_TRUE cannot stand here: it returns without a value, and carry() returns a string.
        // After a failed decode the load below therefore still runs.
        EXPECT_TRUE(decode_beat(code, decoded, why)) << why << " for " << code;
        Context c{to.state(), to.world(), to.hs->services, settings};
        // `to` still holds the rhythm of the previous carry(), so the resets come before the load.
        resets(c);
        load_beat(decoded, to.state(), to.world());
        return code;
    }
    Harness from, to;
    Settings settings = default_settings();
};

TEST_F(BeatCodeTest, EveryBuiltInRhythmComesBackExactly) {
    for (const char* preset : {"choby_o", "rock_o", "house_o", "balady_o", "zafa"}) {
        from.tap(preset);
        // A preset is applied over several frames, its tempo last; encoding sooner would catch it
        // half done.
        from.step(4);
        const std::string code = carry();
        EXPECT_EQ(rhythm_of(to), rhythm_of(from)) << preset << ": " << code;
        EXPECT_EQ(to.state().frame_rate, from.state().frame_rate) << preset;
        EXPECT_LE(code.size(), 48u) << preset << ": a built-in rhythm fits in a short link: " << code;
    }
}

TEST_F(BeatCodeTest, AThousandRandomRhythmsComeBackExactly) {
    // The fixed seed and the plain remainder in pick() repeat the same draws, so the index in a
    // failure message leads back to its rhythm.
    std::mt19937 rng(20261225);
    const auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    const char* odd_labels[] = {"", "0", "caf\xc3\xa9 #1", "  spaced  ", "a=b;[SAVE]%", "\xff\xfe", "line\nbreak"};
    for (int i = 0; i < 1000; ++i) {
        GlobalState& g = from.state();
        for (int id : kStepIds) g.r[static_cast<size_t>(id)] = pick(2);
        // Loop ends on and off the 16-unit moves, and the odd ones hand-edited files hold.
        const double endings[] = {1280, 1102, 1210, 256, 128.0 * (1 + pick(10)), 1102.5, -32, 1e15, 3.25e-3};
        // The 9 must match the length of endings, as the 7 for odd_labels below must match that
        // array.
        g.ending = endings[pick(9)];
        for (int t = 1; t <= kTracks; ++t) {
            const int row = pick(60) - 5;  // a few outside the table
            g.sndd(t) = pick(10) == 0 ? row + 0.5 : row;
            // The range test comes first because row runs from -5 to 54 and indexes the table.
            // Three in four rows inside it get the table's own label; the rest get an odd one, so
            // both ways of storing a label are met.
            if (row >= 0 && row < kSoundCount && pick(4) != 0)
                g.snddb(t) = std::string(kSoundTable[static_cast<size_t>(row)].label);
            else
                g.snddb(t) = std::string(odd_labels[pick(7)]);
        }
        g.speedb = 1 + pick(10);
        // One rhythm in five has a rate apart from its level, in halves from 10 to 55.5; the next
        // line brings 55.5 down to 55.
        g.frame_rate = pick(5) == 0 ? 10 + pick(46) + 0.5 * pick(2) : frame_rate_of_level(static_cast<int>(g.speedb));
        if (g.frame_rate > 55) g.frame_rate = 55;
        for (int id : kStepIds) {
            // Kinds 0, 4 and 5 leave the cell at its default place. Kind 1 shifts it by whole 16s,
            // up to 160 either way; kind 2 puts it at a multiple of 16 from -1584 to 0; kind 3
            // adds quarters up to 1.5.
            const int kind = pick(6);
            double x = default_x(id);
            if (kind == 1) x += 16.0 * (pick(21) - 10);
            if (kind == 2) x = -16.0 * pick(100);
            if (kind == 3) x += 0.25 * pick(7);
            for (Element* cell : from.world().find_all(cell_kind(id))) cell->x = x;
        }
        const std::string code = carry();
        ASSERT_EQ(rhythm_of(to), rhythm_of(from)) << "rhythm " << i << ": " << code;
        ASSERT_EQ(to.state().frame_rate, from.state().frame_rate) << "rhythm " << i;
    }
}

TEST_F(BeatCodeTest, ALinkOrACodeWithSpacesAroundReadsAsTheCode) {
    from.tap("rock_o");
    from.step(4);
    const std::string code = encode_beat(from.state(), from.world());
    for (const std::string& in : {code, "  " + code + "\n", beat_link("https://example.org/stepbeat/", code),
                                  "beat=" + code}) {
        BeatCode decoded;
        std::string why;
        EXPECT_TRUE(decode_beat(in, decoded, why)) << in << ": " << why;
    }
    EXPECT_EQ(beat_link("https://example.org/app/", "AbC"), "https://example.org/app/#beat=AbC");
}

// Payload bytes of version 1 for the table below: options, then tokens.
struct Bytes {
    // The first byte is the version. Bytes{{2}} replaces this whole default, giving a payload of
    // version 2.
    std::vector<uint8_t> b{1};
    Bytes& byte(uint8_t v) { return b.push_back(v), *this; }
    // Lowest byte first: 1u << 4 becomes 10 00 00 00 in hex.
    Bytes& u32(uint32_t v) {
        for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
        return *this;
    }
    // Seven bits a byte, lowest first, with the high bit set while more follow: 300 becomes AC 02.
    Bytes& varint(uint64_t v) {
        while (v >= 0x80) b.push_back(static_cast<uint8_t>(v | 0x80)), v >>= 7;
        return byte(static_cast<uint8_t>(v));
    }
    // The sign goes into the lowest bit, then two zero bits mark a whole number: 1280 becomes
    // 2560, then 10240, written 80 50; -1 becomes 1, then 4.
    Bytes& whole(int64_t v) { return varint((static_cast<uint64_t>(v < 0 ? ~(v << 1) : v << 1)) << 2); }
    // Mark 1 with the length above it, then the characters: "9.5" starts with 3 * 4 + 1 = 13.
    Bytes& decimal(const std::string& s) {
        varint((uint64_t{s.size()} << 2) | 1);
        b.insert(b.end(), s.begin(), s.end());
        return *this;
    }
    Bytes& text(const std::string& s) {
        varint((uint64_t{s.size()} << 2) | 2);
        b.insert(b.end(), s.begin(), s.end());
        return *this;
    }
    // Own labels and packed flags, step 1 of track 1 on, the default sounds.
    Bytes& usual_head(uint8_t options = 0x0f) {
        // Options, step flags, loop end, then the sounds of the three tracks. The caller adds two
        // tempo tokens, the second being the frame rate, and the mask of moved cells.
        return byte(options).u32(1).whole(1280).whole(2).whole(3).whole(4);
    }
    // Sealing gives the payload a matching check, so a refusal comes from the contents.
    std::string sealed() const { return beat_detail::seal(b); }
};

TEST(BeatCodeFaults, ABadCodeIsRefusedWithItsReason) {
    Harness h;
    h.to_main();
    const std::string good = encode_beat(h.state(), h.world());
    std::string altered = good;
    // Swapping to 'B' when the character is already 'A' makes sure that the code really changes.
    altered[altered.size() / 2] = altered[altered.size() / 2] == 'A' ? 'B' : 'A';
    const std::string huge(kMaxCodeText + 1, 'x');
    struct Case {
        const char* what;
        std::string code;
        const char* reason;
    };
    // Each payload breaks one rule and keeps the rest valid, so the reason can be pinned to it.
    // Option 0x1f sets a fifth bit where four are known; 0x0d clears track 1's own-label bit, so a
    // text is read there; a mask of 1 announces a moved cell whose token never comes.
    const Case cases[] = {
        {"empty", "", "no code"},
        {"only the link", "https://example.org/#beat=", "no code"},
        {"not base64", "hello world!", "not a beat code"},
        {"cut short", good.substr(0, good.size() - 4), "cut short"},
        {"cut to a few bytes", good.substr(0, 6), "cut short"},
        {"one character altered", altered, "check does not match"},
        {"a later version", Bytes{{2}}.byte(0).u32(0).u32(0).sealed(), "later version"},
        {"version 0", Bytes{{0}}.byte(0).u32(0).u32(0).sealed(), "not a beat code"},
        {"an unknown option", Bytes{}.usual_head(0x1f).whole(3).whole(30).u32(0).sealed(), "out of range"},
        {"a frame rate of 70", Bytes{}.usual_head().whole(3).whole(70).u32(0).sealed(), "out of range"},
        {"a frame rate of 9.5", Bytes{}.usual_head().whole(3).decimal("9.5").u32(0).sealed(), "out of range"},
        {"a decimal that is not one", Bytes{}.usual_head().decimal("inf").whole(30).u32(0).sealed(), "out of range"},
        {"flags past the thirty", Bytes{}.byte(0x0f).u32(1u << 31).whole(1280).whole(2).whole(3).whole(4)
                                       .whole(3).whole(30).u32(0).sealed(), "out of range"},
        {"an own label of a sound outside the table", Bytes{}.byte(0x0f).u32(0).whole(1280).whole(77).whole(3)
                                                          .whole(4).whole(3).whole(30).u32(0).sealed(),
         "out of range"},
        {"a text too long", Bytes{}.usual_head(0x0d).text(huge).whole(3).whole(30).u32(0).sealed(), "out of range"},
        {"bytes past the end", Bytes{}.usual_head().whole(3).whole(30).u32(0).byte(0).sealed(), "past its end"},
        {"a moved cell that is missing", Bytes{}.usual_head().whole(3).whole(30).u32(1).sealed(), "cut short"},
    };
    for (const Case& c : cases) {
        BeatCode out;
        std::string why;
        EXPECT_FALSE(decode_beat(c.code, out, why)) << c.what;
        EXPECT_NE(why.find(c.reason), std::string::npos) << c.what << ": " << why;
    }
}

TEST(BeatCodeFaults, OddValuesReadAsAHandEditedSlotFileReadsThem) {
    Harness h;
    h.to_main();
    // Flags as numbers (2 and 0.5 are off, as in a file), a sound outside the table with
    // its own label, a loop end off the moves, a cell nudged by a fraction.
    Bytes b;
    b.byte(0x02);  // flags as tokens, track 1's label its sound's own
    // Without packed flags the payload needs exactly thirty tokens, here 1, 2, 0.5 and 27 zeros.
    for (int i = 0; i < 30; ++i) i == 0 ? b.whole(1) : i == 1 ? b.whole(2) : i == 2 ? b.decimal("0.5") : b.whole(0);
    // Only tracks 2 and 3 carry a text, since option 0x02 gives track 1 its sound's own label.
    b.decimal("1102.5").whole(2).whole(77).whole(4).text("mine").text("0").whole(3).decimal("12.5");
    // Bit 4 stands for step 5, and one position follows for each set bit.
    b.u32(1u << 4).decimal("512.25");
    BeatCode code;
    std::string why;
    ASSERT_TRUE(decode_beat(b.sealed(), code, why)) << why;
    Context c{h.state(), h.world(), h.hs->services, default_settings()};
    resets(c);
    load_beat(code, h.state(), h.world());
    const GlobalState& g = h.state();
    EXPECT_EQ(g.r[1], 1);
    EXPECT_EQ(g.r[2], 0);
    EXPECT_EQ(g.r[3], 0);
    EXPECT_EQ(g.ending, 1102.5);
    EXPECT_EQ(g.sndd2, 77);
    // No text was sent for track 1: the label comes from its sound, row 2.
    EXPECT_EQ(g.snddb1, Value("drum1"));
    EXPECT_EQ(g.snddb2, Value("mine"));
    EXPECT_EQ(g.snddb3, Value("0"));
    EXPECT_EQ(g.frame_rate, frame_rate_in_range(12.5));
    EXPECT_EQ(h.el("obj5").x, 512.25);
    // Its mask bit is clear, so the neighbour stays at its default place.
    EXPECT_EQ(h.el("obj6").x, default_x(6));
}

}  // namespace
}  // namespace sb
