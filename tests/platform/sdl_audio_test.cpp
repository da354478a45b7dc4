// sdl_audio_test.cpp: the audio device through SDL's disk driver, which writes the exact
// stream the device played to a file: what a listener hears when the app goes to the
// background and comes back. The waits are on the device's own output (the mixer's
// stream time, the file's length), each with a generous limit, never on a guessed delay.
#include "platform/sdl/sdl_audio.hpp"

#include <gtest/gtest.h>

#include <SDL.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace sb::sdl {
namespace {

namespace fs = std::filesystem;

// Waits until done() holds, a millisecond at a time; false after 20 s.
bool wait_for(const std::function<bool()>& done) {
    for (int ms = 0; ms < 20000; ++ms) {
        if (done()) return true;
        SDL_Delay(1);
    }
    return done();
}

// The left channel of the float stereo stream the disk driver wrote.
std::vector<float> left_channel(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    std::vector<float> all;
    float frame[2];
    while (f.read(reinterpret_cast<char*>(frame), sizeof frame)) all.push_back(frame[0]);
    return all;
}

size_t frames_written(const fs::path& p) {
    std::error_code ec;
    const auto bytes = fs::file_size(p, ec);
    return ec ? 0 : static_cast<size_t>(bytes / (2 * sizeof(float)));
}

TEST(SdlAudio, GoingToTheBackgroundAndBackNeverClicks) {
    const fs::path raw = fs::temp_directory_path() / ("stepbeat_sdl_audio_" + std::to_string(::getpid()) + ".raw");
    ::setenv("SDL_AUDIODRIVER", "disk", 1);
    ::setenv("SDL_DISKAUDIOFILE", raw.c_str(), 1);
    std::vector<float> out;
    {
        SdlAudio audio;
        ASSERT_TRUE(audio.open()) << audio.error();
        // A long steady sound: any stop or start of it mid-way is a step in the stream.
        audio.mixer().set_sound(0, std::vector<float>(10 * kSampleRate, 0.5f));
        ASSERT_TRUE(audio.mixer().play(0, 0));
        audio.start();
        ASSERT_TRUE(wait_for([&] { return audio.mixer().time() >= 4096; }));
        audio.pause();
        // Away: the device plays on, silent, while the mixer stands still.
        const int64_t paused_at = audio.mixer().time();
        ASSERT_TRUE(wait_for([&] { return frames_written(raw) >= static_cast<size_t>(paused_at) + 4096; }));
        EXPECT_EQ(audio.mixer().time(), paused_at);
        audio.start();
        ASSERT_TRUE(wait_for([&] { return audio.mixer().time() >= paused_at + 4096; }));
    }
    out = left_channel(raw);
    fs::remove(raw);
    ASSERT_GT(out.size(), 8192u);
    const auto quiet = std::count_if(out.begin(), out.end(), [](float v) { return v == 0.0f; });
    EXPECT_GT(quiet, 2048) << "the device played silence while away";
    // The sound's own start is its first sample; after it, no step larger than a fade's.
    const size_t from = static_cast<size_t>(std::find_if(out.begin(), out.end(), [](float v) { return v != 0; }) - out.begin());
    float worst = 0;
    size_t at = 0;
    for (size_t i = from + 1; i < out.size(); ++i)
        if (std::fabs(out[i] - out[i - 1]) > worst) {
            worst = std::fabs(out[i] - out[i - 1]);
            at = i;
        }
    EXPECT_LE(worst, kMixGain * 0.5f / Mixer::kDropFade * 1.001f) << "a step at stream sample " << at;
}

}  // namespace
}  // namespace sb::sdl
