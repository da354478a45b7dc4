// The sound screen's own-sound controls on the headless twin: the sound tapped last is
// the one a file is asked for, what the host says stands on the screen, outcomes are
// told, nothing counts a tap, and without the service the controls say so.
#include <gtest/gtest.h>

#include "platform/text_metrics.hpp"
#include "sounds/places.hpp"
#include "sounds/own_sound_controls.hpp"
#include "support/harness.hpp"

namespace sb::test {
namespace {

constexpr double kNoticeX = layout::kSoundScreenX + layout::kOwnSoundNotice.cx();
constexpr double kNoticeY = layout::kOwnSoundNotice.y + 2;

struct OwnSound : ::testing::Test {
    Harness h;
    void SetUp() override {
        h.to_main();
        h.tap("go_to_snd_room");
        h.step(2);
        h.park_adverts();
    }
    double var(const char* name) {
        for (const auto& [k, v] : h.el("own_sound_o").vars())
            if (k == name) return v;
        return -99;
    }
    std::string notice() const { return h.text_at(kNoticeX, kNoticeY); }
    // Taps and runs the press's frame and the release's; the calls of both are kept.
    std::vector<std::string> calls;
    void tap_and_step(const std::string& kind) {
        h.tap(kind);
        h.step();
        calls = h.last_calls;
        h.step();
        calls.insert(calls.end(), h.last_calls.begin(), h.last_calls.end());
    }
};

TEST_F(OwnSound, WithNoSoundTappedBothSayToTapOneFirstAndAskNothing) {
    EXPECT_EQ(h.el("own_sound_o").image, "btn_own_sound_idle");
    EXPECT_EQ(h.el("builtin_sound_o").image, "btn_builtin_sound_idle");
    for (const char* kind : {"own_sound_o", "builtin_sound_o"}) {
        tap_and_step(kind);
        EXPECT_TRUE(calls.empty()) << kind;
        EXPECT_EQ(notice().rfind("Tap a sound first,", 0), 0u) << kind << ": " << notice();
        EXPECT_EQ(var("selected"), -1);
    }
}

TEST_F(OwnSound, TheSoundTappedLastIsAskedForAndTheOutcomeIsToldForFiveSeconds) {
    const double adverts = h.state().adverts;
    tap_and_step("snd3_o");  // drum1
    tap_and_step("snd12_o");  // shik1: the last one tapped
    EXPECT_EQ(var("selected"), 11);
    EXPECT_EQ(h.el("own_sound_o").image, "btn_own_sound");
    EXPECT_EQ(h.el("builtin_sound_o").image, "btn_builtin_sound");
    const Element& own = h.el("own_sound_o");
    EXPECT_EQ(h.text_at(own.x, own.y + 4), "for shik1");

    tap_and_step("own_sound_o");
    EXPECT_EQ(calls, std::vector<std::string>{"own_sound.request snd12"});
    EXPECT_EQ(var("armed"), 11);
    EXPECT_EQ(notice(), "shik1: drop a sound file on the window");
    // It stays while the file is awaited.
    h.step(300);
    EXPECT_EQ(notice(), "shik1: drop a sound file on the window");

    h.hs->own_sounds.answer(OwnSoundOutcome{11, OwnSoundOutcome::Kind::own, "beat.wav", {}});
    h.step();
    EXPECT_EQ(h.last_calls, std::vector<std::string>{"own_sound.own snd12 beat.wav"});
    EXPECT_EQ(var("armed"), -1);
    EXPECT_EQ(notice(), "shik1 now plays your sound\nbeat.wav");
    // Five seconds at the tempo's frame rate, then gone.
    const int frames = static_cast<int>(5 * h.state().frame_rate);
    h.step(frames - 1);
    EXPECT_EQ(notice(), "shik1 now plays your sound\nbeat.wav");
    h.step();
    EXPECT_EQ(notice(), "");
    EXPECT_EQ(h.state().adverts, adverts) << "no tap of these is counted";
}

TEST_F(OwnSound, ARefusalAndTheBuiltInSoundAreTold) {
    tap_and_step("snd20_o");
    const std::string label = h.state().snddb1.text();  // unchanged: no track is selected
    tap_and_step("own_sound_o");
    h.hs->own_sounds.answer(OwnSoundOutcome{19, OwnSoundOutcome::Kind::refused, "notes.txt", "it is empty"});
    h.step();
    EXPECT_EQ(notice(), "notes.txt is not used:\nit is empty");
    EXPECT_EQ(var("armed"), -1);
    tap_and_step("builtin_sound_o");
    // Alone, the twin has no file: the built-in sound plays already.
    EXPECT_EQ(calls, (std::vector<std::string>{"own_sound.restore snd20", "own_sound.builtin snd20"}));
    EXPECT_EQ(notice().find(" plays its built-in sound"), notice().size() - 25) << notice();
    EXPECT_EQ(h.state().snddb1.text(), label);
}

TEST_F(OwnSound, WithoutTheServiceBothSaySoAndNothingBreaks) {
    h.hs->services.own_sounds = nullptr;
    tap_and_step("snd1_o");
    for (const char* kind : {"own_sound_o", "builtin_sound_o"}) {
        tap_and_step(kind);
        EXPECT_EQ(notice(), "Your own sounds cannot\nbe used here") << kind;
        EXPECT_TRUE(calls.empty());
    }
}

TEST_F(OwnSound, OutcomeTextsNameTheSoundAndShortenALongFileName) {
    const std::string longname(200, 'x');
    const std::string said = outcome_text(OwnSoundOutcome{0, OwnSoundOutcome::Kind::own, longname + ".wav", {}});
    EXPECT_EQ(said.rfind("clap1 now plays your sound\n", 0), 0u);
    EXPECT_LT(said.size(), 120u);
    EXPECT_NE(said.find("\xE2\x80\xA6"), std::string::npos) << "shortened with an ellipsis";

    // Every outcome, with the longest file name and reason, stands on the notice whole.
    using K = OwnSoundOutcome::Kind;
    const std::string why = "it could not be kept in the page's storage";
    for (const OwnSoundOutcome& o : {OwnSoundOutcome{0, K::own, longname, {}}, OwnSoundOutcome{0, K::builtin, {}, {}},
                                     OwnSoundOutcome{0, K::refused, longname, why}, OwnSoundOutcome{0, K::unkept, longname, why},
                                     OwnSoundOutcome{0, K::unkept, {}, why}}) {
        const std::string text = outcome_text(o);
        EXPECT_EQ(text.rfind(o.kind == K::refused ? "x" : "clap1 ", 0), 0u) << text;
        for (size_t at = 0, end; at <= text.size(); at = end + 1) {
            end = std::min(text.find('\n', at), text.size());
            EXPECT_LE(text_width(Font::small, text.substr(at, end - at)), layout::kOwnSoundNotice.w) << text;
        }
    }
    EXPECT_EQ(outcome_text(OwnSoundOutcome{0, K::unkept, "kick.wav", "storage full"}),
              "clap1 plays kick.wav,\nbut only until you leave: storage full");
}

}  // namespace
}  // namespace sb::test
