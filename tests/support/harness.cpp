/*
 * Builds the app over headless services and a file store in a temporary directory, then advances
 * it one frame at a time. Input calls just queue pointer events, so a test has to call step()
 * before their effect shows. After each frame step() drains the audio and call logs, which leaves
 * the last_ fields describing that frame while plays keeps growing.
 */
#include "support/harness.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <stdexcept>

#include "app/script_driver.hpp"

namespace sb::test {

TempDir::TempDir() {
    static std::atomic<int> counter{0};
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = info ? std::string(info->test_suite_name()) + "." + info->name() : "test";
    // Parameterised tests carry '/' in their names, which would otherwise add directory levels.
    for (char& ch : name)
        if (ch == '/') ch = '_';
    // The process id separates test processes running side by side; the counter separates several
    // directories within one process.
    path_ = ::testing::TempDir() + "stepbeat-" + std::to_string(::getpid()) + "-" + std::to_string(counter++) + "-" +
            name;
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
}

TempDir::~TempDir() {
    // With an error_code a failed removal is ignored rather than thrown out of the destructor.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

Harness::Harness() {
    storage = std::make_unique<FileStorage>(dir.path() + "/data");
    hs = std::make_unique<HeadlessServices>(audio, *storage);
    app = std::make_unique<App>(hs->services);
    app->start();
}

void Harness::step(int n) {
    for (int i = 0; i < n; ++i) {
        app->frame(canvas_);
        last_plays = audio.take();
        for (int a : last_plays) plays.push_back(Play{frame(), a});
        last_calls = hs->log.take();
        last_texts = canvas_.texts;
    }
}

void Harness::to_main() {
    while (world().name() != "main_r") step();
}

void Harness::press_at(double sx, double sy) { app->engine().queue({PointerEvent::Type::press, sx, sy}); }
void Harness::move_to(double sx, double sy) { app->engine().queue({PointerEvent::Type::move, sx, sy}); }
void Harness::release() { app->engine().queue({PointerEvent::Type::release, 0, 0}); }

void Harness::press(const std::string& kind) {
    double sx = 0, sy = 0;
    if (!screen_centre(world(), kind, sx, sy)) throw std::runtime_error("no " + kind + " on the shown screen");
    press_at(sx, sy);
}

void Harness::tap(const std::string& kind) {
    press(kind);
    release();  // trickled: the engine takes it in the frame after the press
}

Element& Harness::el(const std::string& kind) {
    Element* e = world().find(kind);
    if (!e) throw std::runtime_error("no element " + kind);
    return *e;
}

std::string Harness::text_at(double x, double y) const {
    // Coordinates are compared exactly, and the first text drawn at the point wins.
    for (const auto& t : last_texts)
        if (t.x == x && t.y == y) return t.text;
    return "";
}

}  // namespace sb::test
