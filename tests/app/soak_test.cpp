// A long run of seeded random input over every screen: taps and holds on whatever the
// shown screen holds, raw presses and slides anywhere, name prompts answered with
// hostile names or cancelled. The app must keep running with a bounded world, a usable
// frame rate, sounds only from its table, and save files that always read back whole.
// STEPBEAT_SOAK_FRAMES sets the length (200 000 frames is an hour at 55 fps); the test
// suite runs a shorter one.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "app/script_driver.hpp"
#include "saves/slot_file.hpp"
#include "support/harness.hpp"

namespace sb::test {
namespace {

const std::vector<std::string> kNames = {
    "beat", " spaced ", "quote\"s", "it's", "hash#tag", "semi;colon", "a=b", "[SAVE]", "back\\slash",
    "line\nbreak", "caf\xC3\xA9 \xF0\x9F\xA5\x81", "%41%", std::string(300, 'x'), "\t", "0", "1280"};

long long soak_frames() {
    const char* env = std::getenv("STEPBEAT_SOAK_FRAMES");
    return env ? std::atoll(env) : 20000;
}

TEST(Soak, SeededRandomInputOverEveryScreen) {
    Harness h;
    std::mt19937_64 rng(2026);
    const auto pick = [&](size_t n) { return static_cast<size_t>(rng() % n); };
    h.to_main();
    int last_prompt = h.hs->prompt.last_id();
    size_t most_elements = 0;
    long long on_screen[3] = {0, 0, 0};
    long long holding = 0;  // frames left of the current press
    const long long frames = soak_frames();
    for (long long f = 0; f < frames; ++f) {
        // A prompt that opened gets its answer a few frames later, as a hand would type.
        if (h.hs->prompt.last_id() != last_prompt && rng() % 8 == 0) {
            last_prompt = h.hs->prompt.last_id();
            const bool ok = rng() % 4 != 0;
            h.hs->prompt.answer(ok, ok ? kNames[pick(kNames.size())] : "");
        }
        if (holding > 0 && --holding == 0) h.release();
        if (holding == 0 && rng() % 3 == 0) {
            const double roll = static_cast<double>(rng() % 1000) / 1000;
            if (roll < 0.55) {
                // Something the shown screen holds, pressed at the part of it that shows.
                std::vector<std::string> kinds;
                for (const auto& e : h.world().elements()) {
                    double sx = 0, sy = 0;
                    if (!e->dead() && screen_centre(h.world(), e->kind(), sx, sy)) kinds.push_back(e->kind());
                }
                if (!kinds.empty()) {
                    h.press(kinds[pick(kinds.size())]);
                    // Taps mostly; now and then a hold long enough to reset, save or load.
                    const long long lengths[] = {1, 1, 1, 2, 5, 20, 31, 50, 60, 70};
                    holding = lengths[pick(std::size(lengths))];
                }
            } else if (roll < 0.9) {
                h.press_at(static_cast<double>(rng() % 1280), static_cast<double>(rng() % 720));
                if (rng() % 4 == 0) h.move_to(static_cast<double>(rng() % 1280), static_cast<double>(rng() % 720));
                holding = 1 + static_cast<long long>(rng() % 4);
            }
        }
        h.step();
        most_elements = std::max(most_elements, h.world().elements().size());
        ++on_screen[h.world().camera_x == 0 ? 0 : h.world().camera_x == h.world().view(1) ? 1 : 2];
        ASSERT_LT(h.world().elements().size(), 600u) << "frame " << h.frame();
        const double rate = h.app->frame_rate();
        ASSERT_TRUE(rate >= 10 && rate <= 55) << rate << " at frame " << h.frame();
        for (int asset : h.last_plays) ASSERT_TRUE(asset >= 0 && asset < kAssetCount) << asset;
        if (f % 1000 == 0) {
            // Every slot file there is reads back as one whole rhythm.
            for (int n = 1; n <= kSlotCount; ++n) {
                if (!h.storage->exists(slot_file_name(n))) continue;
                GlobalState scratch;
                World world(h.world().images());
                read_slot_file(*h.storage, scratch, world, n);
                ASSERT_TRUE(scratch.frame_rate >= 10 && scratch.frame_rate <= 55) << "slot " << n;
            }
        }
    }
    RecordProperty("most_elements", static_cast<int>(most_elements));
    std::cout << "soak: " << frames << " frames, at most " << most_elements << " elements, "
              << h.plays.size() << " sounds; frames on the sequencer / sound / saves screen " << on_screen[0] << " / "
              << on_screen[1] << " / " << on_screen[2] << "\n";
    for (long long n : on_screen) EXPECT_GT(n, frames / 50) << "every screen is visited";
}

}  // namespace
}  // namespace sb::test
