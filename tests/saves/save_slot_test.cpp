// The ten save slots on the real app: the hold that saves and the tap that loads, by
// frames; the name prompt and its answers; what a load leaves; what a slot draws.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>

#include "model/step_ids.hpp"
#include "platform/audio.hpp"
#include "platform/text_metrics.hpp"
#include "saves/save_slot.hpp"
#include "saves/slot_file.hpp"
#include "platform/file_storage.hpp"
#include "app/script_driver.hpp"
#include "support/harness.hpp"

namespace sb {
namespace {

using test::Harness;

const std::string kPromptCall = "prompt What's your rhythm name?";

// A rhythm unlike the launch's in every field a load sets: steps 1, 4 and 41 on,
// obj4 nudged, a shortened loop, other sounds and tempo. The keys a file written by the
// app holds, the other flags left out (off).
std::string stored_rhythm() {
    std::string s = "1=1\n4=1\n41=1\n51=1120\n52=10\n53=11\n54=12\n55=snare1\n56=snare2\n57=snare3\n58=8\n59=45\n";
    for (int id : kStepIds)
        s += std::to_string(cell_x_key(id)) + "=" + (id == 4 ? "400" : format_number(default_x(id))) + "\n";
    return s;
}
const std::string kStoredRhythm = stored_rhythm();

// Keeps the names of the images drawn.
class ImageNames final : public Canvas {
public:
    void begin(double, double) override {}
    void image(const std::string& name, double x, double y, double o) override {
        names.push_back(name);
        at.push_back({x, y});
        opacity.push_back(o);
    }
    void text(const TextStyle&, double, double, const std::string&) override {}
    void end() override {}
    // The images of that name drawn, as (step, track) of a card's dots.
    std::vector<std::pair<int, int>> dots(const std::string& name, const Element& card) const {
        std::vector<std::pair<int, int>> out;
        for (size_t i = 0; i < names.size(); ++i)
            if (names[i] == name)
                out.emplace_back(static_cast<int>(std::lround((at[i].first - card.x - slot_card::kDotsX) / slot_card::kDotPitchX)) + 1,
                                 static_cast<int>(std::lround((at[i].second - card.y - slot_card::kDotsY) / slot_card::kDotPitchY)) + 1);
        return out;
    }
    std::vector<std::string> names;
    std::vector<std::pair<double, double>> at;
    std::vector<double> opacity;
};

// The app with its helpers; a table of cases makes one per case.
struct SlotRun {
    std::string path(int n) const { return h.dir.path() + "/data/" + slot_file_name(n); }
    // A slot file as a user could have left it; to be seen at creation, write it before start().
    void file(int n, const std::string& name, const std::string& rhythm = kStoredRhythm) {
        std::ofstream(path(n), std::ios::binary) << "[SAVE]\n" << slot_name_key(n) << "=" << name << "\n" << rhythm;
    }
    std::string contents(int n) const {
        std::ifstream in(path(n), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    double stored(int n, const std::string& key) {
        return h.storage->open(slot_file_name(n))->read_number("SAVE", key, -999).number();
    }
    void start() {
        h.to_main();
        h.tap("goto_training_o");
        h.step(2);
        ASSERT_EQ(h.world().camera_x, 3840);
    }
    SaveSlot& slot(int n) { return dynamic_cast<SaveSlot&>(h.el("save" + std::to_string(n) + "_o")); }
    // Presses the slot and keeps the button down for k frames (the press's included).
    void hold_for(int n, int k) {
        h.press("save" + std::to_string(n) + "_o");
        h.step(k);
    }
    void let_go() {
        h.release();
        h.step();
    }
    // A hold long enough for the prompt, released; returns the prompt's id.
    int open_prompt(int n) {
        hold_for(n, 59);
        let_go();  // the prompt opens in this frame's timers, before the release
        EXPECT_EQ(h.last_calls, std::vector<std::string>{kPromptCall});
        return static_cast<int>(slot(n).msg);
    }
    void answer(int id, bool ok, const std::string& text) {
        ASSERT_TRUE(h.hs->prompt.answer(id, ok, text)) << "prompt " << id << " is not open";
    }
    std::string name_shown(int n) { return h.text_at(slot_texts(n).name_x, slot_texts(n).name_y); }
    std::string countdown_shown(int n) { return h.text_at(slot_texts(n).count_x, slot_texts(n).count_y); }
    // The text of a note's line on slot n's card (0 and 1 for two lines, 0.5 for one).
    std::string note_line(int n, double line) {
        const Element& e = slot(n);
        return h.text_at(e.x, e.y + slot_card::kNoteY - slot_card::kNoteLine + line * slot_card::kNoteLine);
    }
    long bells() const {
        return std::count_if(h.plays.begin(), h.plays.end(), [](const test::Play& p) { return p.asset == kBells; });
    }

    Harness h;
};

class Slots : public ::testing::Test, public SlotRun {};

TEST(SlotGesture, TheHeldFramesBeforeTheReleaseDecideBetweenLoadNothingAndThePrompt) {
    struct Case {
        int held;
        bool loads, prompts;
    };
    for (const Case& c : {Case{1, true, false}, Case{29, true, false}, Case{30, false, false}, Case{58, false, false},
                          Case{59, false, true}, Case{75, false, true}}) {
        SCOPED_TRACE("held " + std::to_string(c.held));
        SlotRun r;
        Harness& h = r.h;
        r.file(3, "Stored");
        r.start();
        const double adverts = h.state().adverts;
        std::vector<std::string> calls;
        r.hold_for(3, 1);
        calls.insert(calls.end(), h.last_calls.begin(), h.last_calls.end());
        EXPECT_EQ(r.slot(3).hold, 59);
        for (int k = 2; k <= c.held; ++k) {
            h.step();
            calls.insert(calls.end(), h.last_calls.begin(), h.last_calls.end());
        }
        EXPECT_EQ(r.slot(3).hold, std::max(60 - c.held, 0));
        r.let_go();
        calls.insert(calls.end(), h.last_calls.begin(), h.last_calls.end());
        EXPECT_EQ(r.slot(3).hold, 60) << "a release restores it whatever it was";
        EXPECT_EQ(h.state().r[1], 0) << "nothing loads in the release's own frame";
        h.step();  // timer 4
        EXPECT_EQ(h.state().r[1], c.loads ? 1 : 0);
        EXPECT_EQ(h.state().ending, c.loads ? 1120 : 1280);
        EXPECT_EQ(h.el("obj1").image, "sprt0") << "a load gives the lit cells sprt1 one frame later";
        h.step();  // timer 5
        EXPECT_EQ(h.el("obj1").image, c.loads ? "sprt1" : "sprt0");
        h.step(3);
        EXPECT_EQ(calls, c.prompts ? std::vector<std::string>{kPromptCall} : std::vector<std::string>{});
        EXPECT_EQ(r.bells(), c.prompts ? 1 : 0);
        EXPECT_EQ(r.slot(3).msg, c.prompts ? h.hs->prompt.last_id() : -1);
        EXPECT_EQ(h.state().adverts, adverts) << "no slot gesture counts";
    }
}

TEST_F(Slots, ThePromptOpensOneFrameAfterThe59thHeldFrameWithAnEmptyDefaultAndBells) {
    start();
    hold_for(5, 59);
    EXPECT_EQ(slot(5).hold, 1);
    EXPECT_TRUE(h.last_calls.empty());
    EXPECT_TRUE(slot(5).timer_running(0));
    h.step();  // still held: the prompt does not wait for the release
    EXPECT_EQ(h.last_calls, std::vector<std::string>{kPromptCall});
    EXPECT_EQ(h.last_plays, std::vector<int>{kBells});
    EXPECT_EQ(h.hs->prompt.last_default(), "");
    EXPECT_EQ(slot(5).hold, 0);
    h.step(20);  // held on: nothing more
    EXPECT_EQ(slot(5).hold, 0);
    EXPECT_EQ(bells(), 1);
    EXPECT_EQ(h.hs->prompt.open_ids().size(), 1u);
}

TEST_F(Slots, AnAnswerBecomesTheNameAtOnceAndTheFileOneFrameLaterWithThatFramesRhythm) {
    start();
    const int id = open_prompt(4);
    answer(id, true, "Sunday ska");
    h.step();  // the answer arrives before this frame's timers
    EXPECT_EQ(h.state().save[4], Value("Sunday ska"));
    EXPECT_EQ(name_shown(4), "Sunday ska");
    EXPECT_FALSE(std::filesystem::exists(path(4)));
    // The rhythm changes between the answer and the write: the file takes the new one.
    h.state().r[7] = 1;
    h.el("obj7").x = 848;
    h.step();
    ASSERT_TRUE(std::filesystem::exists(path(4)));
    EXPECT_EQ(read_slot_name(*h.storage, 4), Value("Sunday ska"));
    EXPECT_EQ(stored(4, "7"), 1);
    EXPECT_EQ(stored(4, "67"), 848);
    EXPECT_EQ(slot(4).image, "slot_full");
}

TEST_F(Slots, EachResultIsTakenOnlyByTheSlotWhosePromptItAnswers) {
    start();
    const int three = open_prompt(3);
    const int four = open_prompt(4);
    ASSERT_NE(three, four);
    answer(four, true, "four");
    answer(three, true, "three");
    h.step(3);
    EXPECT_EQ(h.state().save[3], Value("three"));
    EXPECT_EQ(h.state().save[4], Value("four"));
    EXPECT_EQ(read_slot_name(*h.storage, 3), Value("three"));
    EXPECT_EQ(read_slot_name(*h.storage, 4), Value("four"));
    for (int n : {1, 2, 5, 6, 7, 8, 9, 10}) EXPECT_FALSE(std::filesystem::exists(path(n))) << n;
}

TEST_F(Slots, ASecondPromptOfTheSameSlotMakesTheFirstsAnswerStale) {
    start();
    const int first = open_prompt(8);
    const int second = open_prompt(8);
    EXPECT_EQ(slot(8).msg, second);
    answer(first, true, "old question");
    h.step(3);
    EXPECT_EQ(h.state().save[8], Value("Save8"));
    EXPECT_FALSE(std::filesystem::exists(path(8)));
    answer(second, true, "new question");
    h.step(3);
    EXPECT_EQ(read_slot_name(*h.storage, 8), Value("new question"));
}

TEST_F(Slots, ACancelOrAnEmptyAnswerChangesNothingAndAnyOtherTextIsTakenAsTyped) {
    struct Case {
        bool ok;
        std::string text;
        bool taken;
    };
    file(6, "Kept");
    start();
    const std::string before = contents(6);
    for (const Case& c : {Case{false, "typed then cancelled", false}, Case{true, "", false}, Case{true, " ", true},
                          Case{true, "  two  ends  ", true}}) {
        SCOPED_TRACE("'" + c.text + "'");
        const Value name = h.state().save[6];
        answer(open_prompt(6), c.ok, c.text);
        h.step(3);
        if (c.taken) {
            EXPECT_EQ(h.state().save[6], Value(c.text));
            EXPECT_EQ(read_slot_name(*h.storage, 6), Value(c.text));
        } else {
            EXPECT_EQ(h.state().save[6], name);
            EXPECT_EQ(contents(6), before);
        }
    }
}

TEST_F(Slots, ASaveOverAFilledSlotReplacesItsRhythmAndName) {
    file(2, "Old groove");
    start();
    EXPECT_EQ(slot(2).image, "slot_full");
    EXPECT_EQ(stored(2, "41"), 1);
    h.state().r[41] = 0;
    h.state().r[22] = 1;
    h.state().ending = 640;
    answer(open_prompt(2), true, "New groove");
    h.step(2);
    EXPECT_EQ(read_slot_name(*h.storage, 2), Value("New groove"));
    EXPECT_EQ(stored(2, "41"), 0);
    EXPECT_EQ(stored(2, "22"), 1);
    EXPECT_EQ(stored(2, "51"), 640);
    EXPECT_EQ(stored(2, "59"), 30);
}

// A save that fails must not look like one that worked: the card says so, with the
// reason in short, and shows again what the file holds, its name included.
TEST_F(Slots, AFailedSaveSaysSoOnTheCardAndTheNameGoesBackToWhatTheFileHolds) {
    struct Case {
        int n;
        const char* stored;  // the file's name; nullptr: no file
        bool read_only;
        std::string answer;
        const char* reason;
        const char* shown;  // the name after the failure
    };
    const std::string huge(FileStorage::kMaxFileBytes + 1, 'n');
    const std::vector<Case> cases = {{7, "Read only", true, "Wanted", "file is read-only", "Read only"},
                                     {3, "Kept whole", false, huge, "too large to save", "Kept whole"},
                                     {5, nullptr, false, huge, "too large to save", "Save5"}};
    for (const Case& c : cases) {
        if (c.stored) file(c.n, c.stored);
        if (c.read_only) {
            ASSERT_EQ(::chmod(path(c.n).c_str(), 0444), 0);
        }
    }
    start();
    for (const Case& c : cases) {
        SCOPED_TRACE("slot " + std::to_string(c.n));
        const std::string before = contents(c.n);
        const std::string card = slot(c.n).image;
        answer(open_prompt(c.n), true, c.answer);
        h.step();  // the answer is the name at once, as for a save that works
        EXPECT_EQ(h.state().save[static_cast<size_t>(c.n)], Value(c.answer));
        h.step();  // timer 1: the write fails
        EXPECT_EQ(contents(c.n), before);
        EXPECT_EQ(std::filesystem::exists(path(c.n)), c.stored != nullptr);
        EXPECT_EQ(h.state().save[static_cast<size_t>(c.n)], Value(c.shown));
        EXPECT_EQ(name_shown(c.n), c.shown);
        EXPECT_EQ(slot(c.n).image, card) << "the card shows the file as it is";
        EXPECT_EQ(note_line(c.n, 0), "NOT SAVED");
        EXPECT_EQ(note_line(c.n, 1), c.reason);
        EXPECT_EQ(h.storage->last_failure(), c.reason);
        h.step(SaveSlot::kFailedFrames - 1);
        EXPECT_EQ(note_line(c.n, 0), "NOT SAVED") << "for a while";
        h.step();
        EXPECT_EQ(note_line(c.n, 0), "");
        EXPECT_EQ(note_line(c.n, 1), "");
    }
    ::chmod(path(7).c_str(), 0644);
    // A save that works says nothing more than it did.
    answer(open_prompt(7), true, "Writable");
    h.step(2);
    EXPECT_EQ(read_slot_name(*h.storage, 7), Value("Writable"));
    EXPECT_EQ(name_shown(7), "Writable");
    EXPECT_EQ(note_line(7, 0), "");
    EXPECT_EQ(note_line(7, 1), "");
}

// Each reason a store gives in short (the file storage's, the page's) stands whole on the
// card under NOT SAVED; the host that keeps the file elsewhere (the page) says so there too.
TEST_F(Slots, EveryShortReasonForAFailedSaveStandsWholeOnTheCard) {
    const std::vector<std::string> reasons = {
        // FileStorage::store
        "bad file name", "only for reading", "folder unusable", "too large to save", "broken link",
        "a folder is there", "not a plain file", "file is read-only", "no free name",
        // its errors in short
        "disk full", "file size limit", "read-only disk", "no permission", "disk error", "folder is gone",
        // the page's IndexedDB
        "storage full", "storage failed", "storage is off"};
    start();
    for (const std::string& why : reasons) {
        slot(4).not_kept(why);
        h.step();
        EXPECT_EQ(note_line(4, 0), "NOT SAVED");
        EXPECT_EQ(note_line(4, 1), why);
    }
}

// A tap that loads says so on the card, which flashes, for a few frames; a tap on an
// empty slot changes nothing and says that there was nothing to load.
TEST_F(Slots, ATapSaysOnTheCardWhetherItLoaded) {
    file(4, "Loads");
    start();
    for (const auto& [n, says] : {std::pair{4, "loaded"}, std::pair{8, "nothing to load"}}) {
        SCOPED_TRACE(says);
        hold_for(n, 1);
        let_go();
        EXPECT_EQ(note_line(n, 0.5), "") << "nothing before the load";
        std::vector<double> flash;
        for (int f = 0; f < SaveSlot::kLoadedFrames; ++f) {
            h.step();
            EXPECT_EQ(note_line(n, 0.5), says) << f;
            ImageNames canvas;
            slot(n).on_draw(canvas);
            for (size_t i = 0; i < canvas.names.size(); ++i)
                if (canvas.names[i] == "slot_flash") flash.push_back(canvas.opacity[i]);
        }
        if (n == 4) {
            ASSERT_EQ(flash.size(), static_cast<size_t>(SaveSlot::kLoadedFrames)) << "the card flashes";
            EXPECT_EQ(flash.front(), 1);
            EXPECT_TRUE(std::is_sorted(flash.rbegin(), flash.rend())) << "and fades";
            EXPECT_GT(flash.back(), 0);
        } else {
            EXPECT_TRUE(flash.empty());
        }
        h.step();
        EXPECT_EQ(note_line(n, 0.5), "");
    }
    EXPECT_EQ(h.state().r[1], 1) << "slot 4's rhythm, untouched by the empty slot's tap";
}

TEST_F(Slots, ALoadSetsTheStoredFieldsAndWhatResetsLeavesAndNothingElse) {
    file(9, "Short loop");
    start();
    GlobalState& g = h.state();
    // A paused rhythm with a changed loop readout and position readout.
    g.spd = 0;
    g.on = 1;
    g.speede = 33;
    g.movingb = 704;
    g.choice = 2;
    g.r[2] = 1;
    const double adverts = g.adverts;
    hold_for(9, 1);
    let_go();
    h.step();  // timer 4: resets, then the file
    EXPECT_EQ(g.ending, 1120);
    EXPECT_EQ(h.el("object36").x, 1120) << "the marker follows in the same frame";
    EXPECT_EQ(g.frame_rate, 45);
    EXPECT_EQ(h.app->frame_rate(), 45);
    EXPECT_EQ(g.speedb, 8);
    EXPECT_EQ(g.sndd2, 11);
    EXPECT_EQ(g.snddb3, Value("snare3"));
    EXPECT_EQ(g.r[2], 0) << "steps the file lacks are off";
    EXPECT_EQ(h.el("obj4").x, 400);
    EXPECT_EQ(h.el("obj5").x, default_x(5));
    EXPECT_EQ(g.speede, 33) << "the loop-length readout keeps its value";
    EXPECT_EQ(g.movingb, 704);
    EXPECT_EQ(g.adverts, adverts);
    EXPECT_EQ(g.spd, 16) << "playing again, from where the playhead is";
    EXPECT_EQ(g.on, 0);
    EXPECT_EQ(g.choice, 0);
    EXPECT_EQ(g.save[9], Value("Short loop"));
    EXPECT_EQ(h.world().camera_x, 3840);
    h.step();  // timer 5
    for (int id : kStepIds)
        EXPECT_EQ(h.el(cell_kind(id)).image, id == 1 || id == 4 || id == 41 ? "sprt1" : "sprt0") << id;
}

TEST_F(Slots, ATapOnASlotWithoutAFileChangesNothing) {
    start();
    GlobalState& g = h.state();
    g.r[3] = 1;
    h.el("obj3").image = "sprt1";
    h.el("obj3").x = 304;
    g.ending = 960;
    g.spd = 0;
    const auto before = g.fields();
    hold_for(10, 2);
    let_go();
    h.step(3);
    EXPECT_EQ(g.fields(), before);
    EXPECT_EQ(h.el("obj3").x, 304);
    EXPECT_EQ(h.el("obj3").image, "sprt1");
    EXPECT_FALSE(std::filesystem::exists(path(10)));
}

TEST_F(Slots, NamesAreReadAtEveryCreationAndOnlyThen) {
    file(1, "First");
    start();
    EXPECT_EQ(h.state().save[1], Value("First"));
    EXPECT_EQ(h.state().save[6], Value("Save6"));
    file(6, "Written behind its back");
    file(1, "Renamed by hand");
    h.step();
    EXPECT_EQ(name_shown(6), "Save6");
    EXPECT_EQ(name_shown(1), "First");
    h.tap("go_to_main_o");
    h.step(2);
    h.press("hold_to_reset");
    h.step(50);  // main_r is entered again at the end of the 50th held frame
    h.release();
    h.step();
    EXPECT_EQ(h.state().save[6], Value("Written behind its back"));
    EXPECT_EQ(h.state().save[1], Value("Renamed by hand"));
    EXPECT_EQ(slot(6).image, "slot_full");
    // A file without its name key: the name is the number 0, shown as "0".
    std::ofstream(path(1), std::ios::binary) << "[SAVE]\n1=1\n";
    h.press("hold_to_reset");
    h.step(50);
    h.release();
    h.step();
    h.tap("goto_training_o");
    h.step(2);
    EXPECT_EQ(h.state().save[1], Value(0.0));
    EXPECT_EQ(name_shown(1), "0");
}

// A host whose files another window or tab of the app changed asks its slots to read them
// again: each shows what its file holds now, except one under a hold and one whose
// answered name is saved in the next frame, which keep theirs.
TEST_F(Slots, ARereadShowsTheFilesAsTheyAreNowExceptWhereAHoldOrASaveIsUnderWay) {
    file(2, "Two");
    start();
    file(2, "Two, saved elsewhere");
    file(4, "Four, saved elsewhere");
    file(5, "Five, saved elsewhere");
    file(7, "Seven, saved elsewhere");
    hold_for(5, 10);                  // slot 5 under a finger
    reread_save_slots(h.world());
    EXPECT_EQ(h.state().save[2], Value("Two, saved elsewhere"));
    EXPECT_EQ(h.state().save[4], Value("Four, saved elsewhere"));
    EXPECT_EQ(slot(4).image, "slot_full");
    EXPECT_EQ(h.state().save[5], Value("Save5"));
    EXPECT_EQ(slot(5).image, "slot_empty");
    let_go();
    // Slot 7's name answered: saved with the next frame, over what was saved elsewhere.
    const int id = open_prompt(7);
    answer(id, true, "Seven, typed here");
    h.step();
    reread_save_slots(h.world());
    EXPECT_EQ(h.state().save[7], Value("Seven, typed here"));
    h.step();
    EXPECT_NE(contents(7).find("Seven, typed here"), std::string::npos);
}

TEST_F(Slots, APromptAnsweredAfterARebuildOfTheScreenIsIgnored) {
    start();
    const int id = open_prompt(2);
    h.tap("go_to_main_o");
    h.step(2);
    h.press("hold_to_reset");
    h.step(50);
    h.release();
    h.step();
    EXPECT_EQ(slot(2).msg, -1);
    answer(id, true, "too late");
    h.step(3);
    EXPECT_EQ(h.state().save[2], Value("Save2"));
    EXPECT_FALSE(std::filesystem::exists(path(2)));
}

TEST_F(Slots, TheCountdownFallsByOnePerHeldFrameAndComesBackOnReleaseOrLeave) {
    start();
    for (int n = 1; n <= 10; ++n) EXPECT_EQ(countdown_shown(n), "60") << n;
    EXPECT_EQ(slot_texts(9).count_x, layout::slot_x(9) + slot_card::kCountX);
    hold_for(9, 1);
    EXPECT_EQ(countdown_shown(9), "59");
    h.step(11);
    EXPECT_EQ(countdown_shown(9), "48");
    let_go();
    EXPECT_EQ(countdown_shown(9), "60");
    // Sliding off the slot restarts the count; sliding onto another counts from its
    // first frame over it.
    hold_for(1, 10);
    EXPECT_EQ(countdown_shown(1), "50");
    double sx = 0, sy = 0;
    ASSERT_TRUE(screen_centre(h.world(), "save2_o", sx, sy));
    h.move_to(sx, sy);
    h.step();
    EXPECT_EQ(countdown_shown(1), "60");
    EXPECT_EQ(countdown_shown(2), "59");
    let_go();
    EXPECT_EQ(countdown_shown(2), "60");
}

TEST_F(Slots, SlotsOneAndTwoDrawAHashAsItIsAndTheOthersAsALineBreak) {
    for (int n = 1; n <= 10; ++n) file(n, "Rock#" + std::to_string(n));
    start();
    for (int n = 1; n <= 10; ++n) {
        const std::string line2 = std::to_string(n);
        EXPECT_EQ(name_shown(n), n <= 2 ? "Rock#" + line2 : "Rock\n" + line2) << n;
        EXPECT_EQ(h.state().save[static_cast<size_t>(n)], Value("Rock#" + line2)) << "stored as typed";
    }
}

TEST_F(Slots, ANameTooLongForItsCardIsShortenedOnScreenAndKeptWhole) {
    const std::string huge(10000, 'W');
    file(3, huge);
    file(4, "one#two#three");
    file(5, "\xC3\x9C" "ber#" + std::string(40, 'a'));
    start();
    EXPECT_EQ(h.state().save[3], Value(huge));
    const std::string shown = name_shown(3);
    EXPECT_LT(shown.size(), 40u);
    EXPECT_EQ(shown.substr(shown.size() - 3), "\xE2\x80\xA6");
    EXPECT_LE(text_width(Font::f0, shown), slot_card::kNameWidth);
    EXPECT_EQ(name_shown(4), "one\ntwo\xE2\x80\xA6") << "two lines, the second saying that more follows";
    const std::string five = name_shown(5);
    EXPECT_EQ(five.substr(0, 6), "\xC3\x9C" "ber\n");
    EXPECT_LE(text_width(Font::f0, five.substr(6)), slot_card::kNameWidth2);
    // Saving again keeps the whole name.
    answer(open_prompt(3), true, huge + "!");
    h.step(2);
    EXPECT_EQ(read_slot_name(*h.storage, 3), Value(huge + "!"));
}

TEST_F(Slots, WhileHeldTheSlotSaysWhatLettingGoDoesNow) {
    start();
    const SaveSlot& s = slot(6);
    const double tip_y = s.y + slot_card::kH / 2 + slot_card::kTipGap + slot_card::kTipPointer + slot_card::kTipTextY;
    struct Expect {
        int held;
        const char* says;
    };
    hold_for(6, 1);
    int held = 1;
    for (const Expect& e : {Expect{5, ""}, Expect{6, "release now to load"}, Expect{29, "release now to load"},
                            Expect{30, "hold on to save"}, Expect{58, "hold on to save"},
                            Expect{59, "name your rhythm"}}) {
        h.step(e.held - held);
        held = e.held;
        EXPECT_EQ(h.text_at(s.x, tip_y), e.says) << held << " frames";
        if (*e.says) {
            EXPECT_LE(text_width(Font::f1, e.says), slot_card::kTipW - 16) << "fits its bubble";
        }
    }
    let_go();
    EXPECT_EQ(h.text_at(s.x, tip_y), "");
}


// Keeps what is drawn, images and texts, in order, as the boxes they cover.
class Boxes final : public Canvas {
public:
    struct Item {
        std::string what;
        Box box;
    };
    void begin(double, double) override {}
    void image(const std::string& name, double x, double y, double) override {
        const ImageInfo* i = app_images().find(name);
        ASSERT_NE(i, nullptr) << name;
        items.push_back({name, Box{x - i->ox, y - i->oy, x - i->ox + i->w, y - i->oy + i->h}});
    }
    void text(const TextStyle& style, double x, double y, const std::string& text) override {
        double w = 0, lines = 0;
        for (size_t start = 0; start <= text.size(); ++lines) {
            const size_t nl = std::min(text.find('\n', start), text.size());
            w = std::max(w, text_width(style.font, std::string_view(text).substr(start, nl - start)));
            start = nl + 1;
        }
        const double left = style.align == Align::centre ? x - w / 2 : x;
        // A line of DejaVu is 1.17 em high.
        items.push_back({"text " + text, Box{left, y, left + w, y + lines * 1.17 * font_em(style.font)}});
    }
    void end() override {}
    std::vector<Item> items;
};

// Nothing the slot draws after its name, a note or a bubble, lies over it (the countdown
// stands clear of it: tests/shell/screens_test.cpp).
TEST_F(Slots, NothingIsDrawnOverASlotsName) {
    for (int n = 1; n <= kSlotCount; ++n) file(n, n % 2 ? "Wonderful groove" : "Mmmmmmm#mmmmmmmm");
    ASSERT_EQ(::chmod(path(2).c_str(), 0444), 0);
    start();
    hold_for(1, 1);
    let_go();
    h.step();  // slot 1: loaded
    answer(open_prompt(2), true, "Refused");
    h.step(2);  // slot 2: not saved
    ASSERT_EQ(note_line(2, 0), "NOT SAVED");
    hold_for(6, 10);  // slot 6: held, its bubble shown
    for (int n = 1; n <= kSlotCount; ++n) {
        SCOPED_TRACE("slot " + std::to_string(n));
        Boxes drawn;
        slot(n).on_draw(drawn);
        slot(n).on_draw_over(drawn);
        const std::string name = "text " + shown_slot_name(n, h.state().save[static_cast<size_t>(n)]);
        const auto at = std::find_if(drawn.items.begin(), drawn.items.end(),
                                     [&](const Boxes::Item& i) { return i.what == name; });
        ASSERT_NE(at, drawn.items.end());
        const Box& b = at->box;
        for (auto i = at + 1; i != drawn.items.end(); ++i)
            EXPECT_FALSE(i->box.left < b.right && b.left < i->box.right && i->box.top < b.bottom && b.top < i->box.bottom)
                << i->what << " is drawn over the name";
    }
    ::chmod(path(2).c_str(), 0644);
}

TEST_F(Slots, EveryPictureASlotDrawsIsInTheImageTable) {
    file(1, "Full");
    start();
    ImageNames canvas;
    for (int held : {0, 10, 40, 59}) {
        if (held) hold_for(held < 59 ? 6 : 1, held);
        for (int n = 1; n <= kSlotCount; ++n) {
            slot(n).on_draw(canvas);
            slot(n).on_draw_over(canvas);
        }
        let_go();
    }
    for (const char* must : {"slot_full", "slot_empty", "slot_dot_1", "slot_dot_out", "slot_bar", "slot_tick_load",
                             "slot_tick_save", "slot_tip_load_below", "slot_tip_save_below", "slot_tip_save_above",
                             "slot_count"})
        EXPECT_NE(std::find(canvas.names.begin(), canvas.names.end(), must), canvas.names.end()) << must;
    for (const std::string& name : canvas.names) EXPECT_NE(app_images().find(name), nullptr) << name;
}

// A filled card shows the steps of its file, the ones past the saved loop's end dimmed,
// and after a save the steps just saved.
TEST_F(Slots, AFilledCardShowsTheSavedStepsInSmall) {
    file(2, "Three steps");
    start();
    using Dots = std::vector<std::pair<int, int>>;
    ImageNames before;
    slot(2).on_draw(before);
    EXPECT_EQ(before.dots("slot_dot_1", slot(2)), (Dots{{1, 1}, {4, 1}}));
    EXPECT_EQ(before.dots("slot_dot_3", slot(2)), (Dots{{1, 3}}));
    EXPECT_TRUE(before.dots("slot_dot_2", slot(2)).empty());
    EXPECT_EQ(before.dots("slot_dot_out", slot(2)), (Dots{{10, 1}, {10, 2}, {10, 3}})) << "the loop ends at 1120";
    ImageNames empty;
    slot(5).on_draw(empty);
    EXPECT_EQ(std::count(empty.names.begin(), empty.names.end(), "slot_empty"), 1);
    EXPECT_EQ(empty.names.size(), 2u) << "the card and the countdown's pill, no dots";
    h.state().r[25] = 1;
    answer(open_prompt(5), true, "One step");
    h.step(2);
    ImageNames after;
    slot(5).on_draw(after);
    EXPECT_EQ(after.names.front(), "slot_full");
    EXPECT_EQ(after.dots("slot_dot_2", slot(5)), (Dots{{5, 2}}));
    EXPECT_TRUE(after.dots("slot_dot_out", slot(5)).empty()) << "the whole loop";
}

}  // namespace
}  // namespace sb
