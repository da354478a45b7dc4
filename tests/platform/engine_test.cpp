// The frame engine with tiny test elements: phase order, timers, input, worlds.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/engine.hpp"
#include "platform/headless/call_log.hpp"
#include "platform/headless/headless_services.hpp"
#include "platform/headless/recording_canvas.hpp"

namespace sb {
namespace {

class Images final : public ImageTable {
public:
    const ImageInfo* find(const std::string& name) const override {
        static const std::unordered_map<std::string, ImageInfo> m = {
            {"box", {100, 100, 0, 0, {}}},  // top-left origin
            {"ctr", {40, 40, 20, 20, {}}},  // centred
        };
        auto it = m.find(name);
        return it == m.end() ? nullptr : &it->second;
    }
    Picture paint(const std::string&, double) const override { return {}; }
    const std::vector<std::string>& names() const override { return names_; }

private:
    std::vector<std::string> names_{"box", "ctr"};
};

using Log = std::vector<std::string>;

// Writes "<name>.<event>@<frame>" for every handler it runs.
class Probe : public Element {
public:
    Probe(Log& log, std::string name, double x, double y, std::string image = "box")
        : Element(name, x, y, std::move(image)), log_(log), name_(std::move(name)) {}
    void on_create() override { note("create"); }
    void on_timer(int i) override { note("timer" + std::to_string(i)); if (on_timer_fn) on_timer_fn(*this, i); }
    void on_press() override { note("press"); if (on_press_fn) on_press_fn(*this); }
    void on_hold() override { note("hold"); }
    void on_release() override { note("release"); }
    void on_leave() override { note("leave"); }
    void on_update() override { note("update"); }
    void on_draw(Canvas& c) override {
        note("draw");
        c.text({}, x, y, name_);
    }
    void note(const std::string& what) {
        long long f = world_frame ? *world_frame : 0;
        log_.push_back(name_ + "." + what + "@" + std::to_string(f));
    }
    std::function<void(Probe&, int)> on_timer_fn;
    std::function<void(Probe&)> on_press_fn;
    const long long* world_frame = nullptr;

private:
    Log& log_;
    std::string name_;
};

struct Rig {
    Images images;
    World world{images};
    CallLog calls;
    ScriptedPrompt prompt{calls};
    Engine engine{world, prompt};
    NullCanvas null;
    RecordingCanvas canvas{null};
    Log log;
    long long frame_copy = -1;

    void step(int n = 1) {
        for (int i = 0; i < n; ++i) {
            frame_copy = world.frame() + 1;
            engine.step(canvas);
        }
    }
    Probe& probe(World& w, const std::string& name, double x = 0, double y = 0, std::string image = "box") {
        auto p = std::make_unique<Probe>(log, name, x, y, std::move(image));
        p->world_frame = &frame_copy;
        return static_cast<Probe&>(w.add(std::move(p)));
    }
    bool logged(const std::string& entry) const { return std::find(log.begin(), log.end(), entry) != log.end(); }
    size_t count(const std::string& prefix) const {
        return static_cast<size_t>(std::count_if(log.begin(), log.end(), [&](const std::string& s) { return s.rfind(prefix, 0) == 0; }));
    }
};

TEST(Engine, PhasesRunInOrderAndDrawingSeesTheMove) {
    Rig r;
    Probe* a = nullptr;
    r.world.define("w", {0}, [&](World& w) {
        a = &r.probe(w, "a", 10, 10);
        a->speed = 16;
        a->on_timer_fn = [](Probe&, int) {};
    });
    r.engine.start("w");
    EXPECT_EQ(r.log, Log({"a.create@-1"}));
    a->set_timer(0, 1);  // before frame 0: runs in frame 0
    r.engine.queue({PointerEvent::Type::press, 50, 50});
    r.log.clear();
    r.step();
    EXPECT_EQ(r.log, Log({"a.timer0@0", "a.press@0", "a.hold@0", "a.update@0", "a.draw@0"}));
    ASSERT_EQ(r.canvas.texts.size(), 1u);
    EXPECT_EQ(r.canvas.texts[0].x, 26);  // drawn after motion
}

// Layers draw lowest first, layout order within one; an element's second part is drawn
// with its own layer, after the layers between.
TEST(Engine, DrawingFollowsTheLayersAndASecondPartDrawsWithItsOwnLayer) {
    struct Layered final : Element {
        Layered(Log& log, std::string n, int layer, int over) : Element(n, 0, 0), log_(log), n_(n), layer_(layer), over_(over) {}
        int draw_layer() const override { return layer_; }
        int over_layer() const override { return over_; }
        void on_draw(Canvas&) override { log_.push_back(n_); }
        void on_draw_over(Canvas&) override { log_.push_back(n_ + " over"); }
        Log& log_;
        std::string n_;
        int layer_, over_;
    };
    Rig r;
    r.world.define("w", {0}, [&](World& w) {
        w.add(std::make_unique<Layered>(r.log, "cell", 1, 6));
        w.add(std::make_unique<Layered>(r.log, "line", 5, -1));
        w.add(std::make_unique<Layered>(r.log, "backdrop", 0, -1));
        w.add(std::make_unique<Layered>(r.log, "cover", 9, -1));
        w.add(std::make_unique<Layered>(r.log, "other cell", 1, 6));
    });
    r.engine.start("w");
    r.step();
    EXPECT_EQ(r.log, Log({"backdrop", "cell", "other cell", "line", "cell over", "other cell over", "cover"}));
}

TEST(Engine, TimersRunExactlyKFramesAfterTheyAreSet) {
    Rig r;
    Probe* a = nullptr;
    r.world.define("w", {0}, [&](World& w) { a = &r.probe(w, "a"); });
    r.engine.start("w");
    r.step();  // frame 0
    // Set in frame 0's aftermath (as if by a handler of frame 0): k=3 runs in frame 3.
    a->set_timer(2, 3);
    EXPECT_EQ(a->timer_left(2), 3);
    r.step(2);
    EXPECT_EQ(r.count("a.timer2"), 0u);
    r.step();
    EXPECT_TRUE(r.logged("a.timer2@3"));
    EXPECT_FALSE(a->timer_running(2));
}

TEST(Engine, TimerSetInsideItsOwnHandlerRunsNextFrameNotAgainNow) {
    Rig r;
    Probe* a = nullptr;
    int runs = 0;
    r.world.define("w", {0}, [&](World& w) {
        a = &r.probe(w, "a");
        a->on_timer_fn = [&](Probe& p, int i) {
            ++runs;
            if (i == 0 && runs < 3) p.set_timer(0, 1);
            if (i == 0 && runs == 1) p.set_timer(5, 1);  // a later timer, set from an earlier one
        };
    });
    r.engine.start("w");
    a->set_timer(0, 1);
    r.step();  // frame 0: timer0 runs, re-arms 0 and arms 5 for frame 1
    EXPECT_EQ(r.log.back(), "a.draw@0");
    EXPECT_EQ(r.count("a.timer"), 1u);
    r.step();  // frame 1: timer0 and timer5
    EXPECT_TRUE(r.logged("a.timer0@1"));
    EXPECT_TRUE(r.logged("a.timer5@1"));
    r.step();
    EXPECT_TRUE(r.logged("a.timer0@2"));
    r.step();
    EXPECT_EQ(r.count("a.timer"), 4u);
}

TEST(Engine, SettingARunningTimerStartsItOver) {
    Rig r;
    Probe* a = nullptr;
    r.world.define("w", {0}, [&](World& w) { a = &r.probe(w, "a"); });
    r.engine.start("w");
    a->set_timer(3, 5);   // due in frame 4
    r.step(3);            // frames 0..2
    a->set_timer(3, 5);   // now due in frame 7
    r.step(4);            // frames 3..6
    EXPECT_EQ(r.count("a.timer3"), 0u);
    r.step();
    EXPECT_TRUE(r.logged("a.timer3@7"));
}

TEST(Engine, InputReachesEveryElementUnderThePointerAtAnyOpacity) {
    Rig r;
    Probe *a = nullptr, *b = nullptr, *c = nullptr;
    r.world.define("w", {0, 2560}, [&](World& w) {
        a = &r.probe(w, "a", 0, 0);
        b = &r.probe(w, "b", 50, 50);
        c = &r.probe(w, "c", 2560, 0);  // on the second screen
    });
    r.engine.start("w");
    a->opacity = 0;
    r.engine.queue({PointerEvent::Type::press, 60, 60});  // over a and b
    r.step();
    EXPECT_TRUE(r.logged("a.press@0"));
    EXPECT_TRUE(r.logged("b.press@0"));
    EXPECT_FALSE(r.logged("c.press@0"));
    // Hold on every frame the button stays down, then slide off a (still over b).
    r.step();
    EXPECT_TRUE(r.logged("a.hold@1"));
    r.engine.queue({PointerEvent::Type::move, 120, 120});
    r.step();
    EXPECT_TRUE(r.logged("a.leave@2"));
    EXPECT_FALSE(r.logged("a.hold@2"));
    EXPECT_TRUE(r.logged("b.hold@2"));
    r.engine.queue({PointerEvent::Type::release, 0, 0});
    r.step();
    EXPECT_TRUE(r.logged("b.release@3"));
    EXPECT_FALSE(r.logged("a.release@3"));
    EXPECT_FALSE(r.logged("b.hold@3"));
    // Only the shown screen can be touched: with the camera on screen 2, c is under (0..100).
    r.world.camera_x = 2560;
    r.engine.queue({PointerEvent::Type::press, 10, 10});
    r.step();
    EXPECT_TRUE(r.logged("c.press@4"));
    EXPECT_FALSE(r.logged("a.press@4"));
    EXPECT_TRUE(r.logged("b.leave@4"));  // the camera moved it away from under the pointer
}

TEST(Engine, APressAndReleaseQueuedTogetherAreBothSeenInSuccessiveFrames) {
    Rig r;
    r.world.define("w", {0}, [&](World& w) { r.probe(w, "a", 0, 0); });
    r.engine.start("w");
    r.engine.queue({PointerEvent::Type::press, 10, 10});
    r.engine.queue({PointerEvent::Type::release, 0, 0});
    r.engine.queue({PointerEvent::Type::press, 20, 20});
    r.engine.queue({PointerEvent::Type::release, 0, 0});
    r.step(4);
    EXPECT_EQ(r.count("a.press"), 2u);
    EXPECT_EQ(r.count("a.release"), 2u);
    EXPECT_TRUE(r.logged("a.press@0"));
    EXPECT_TRUE(r.logged("a.release@1"));
    EXPECT_TRUE(r.logged("a.press@2"));
    EXPECT_TRUE(r.logged("a.release@3"));
}


// A finger that lands on a and slides on within one frame (100 ms at tempo 1) pressed a:
// the press is where it went down, and the slide comes in the next frame. So too for a
// press that waits behind a release, and for a release: a move after it is the next
// frame's, and never moves where the release happened.
TEST(Engine, AMoveQueuedAfterAButtonChangeWaitsForTheNextFrame) {
    using T = PointerEvent::Type;
    struct Case {
        const char* what;
        std::vector<PointerEvent> queued;
        std::vector<Log> frames;  // what each frame logs, in order (updates and draws left out)
    };
    const std::vector<Case> cases = {
        {"press on a, slide to b",
         {{T::press, 50, 50}, {T::move, 250, 50}, {T::release, 0, 0}},
         {{"a.press@0", "a.hold@0"}, {"a.leave@1", "b.release@1"}}},
        {"a tap's release, then a press on a and a slide to b",
         {{T::press, 250, 50}, {T::release, 0, 0}, {T::press, 50, 50}, {T::move, 250, 50}},
         {{"b.press@0", "b.hold@0"}, {"b.release@1"}, {"b.leave@2", "a.press@2", "a.hold@2"}, {"a.leave@3", "b.hold@3"}}},
        {"a release on a, then a move to b",
         {{T::press, 50, 50}, {T::release, 0, 0}, {T::move, 250, 50}},
         {{"a.press@0", "a.hold@0"}, {"a.release@1"}, {"a.leave@2"}}},
    };
    for (const Case& c : cases) {
        Rig r;
        r.world.define("w", {0}, [&](World& w) {
            r.probe(w, "a", 0, 0);
            r.probe(w, "b", 200, 0);
        });
        r.engine.start("w");
        for (const PointerEvent& ev : c.queued) r.engine.queue(ev);
        for (size_t f = 0; f < c.frames.size(); ++f) {
            r.log.clear();
            r.step();
            Log input;
            for (const std::string& s : r.log)
                if (s.find(".update@") == std::string::npos && s.find(".draw@") == std::string::npos) input.push_back(s);
            EXPECT_EQ(input, c.frames[f]) << c.what << ", frame " << f;
        }
        EXPECT_FALSE(r.engine.input_pending()) << c.what;
    }
}
TEST(Engine, TheTouchAreaIsTheImageRectangleAtTheElementsPosition) {
    Rig r;
    Probe* a = nullptr;
    r.world.define("w", {0}, [&](World& w) { a = &r.probe(w, "a", 100, 100, "ctr"); });
    r.engine.start("w");
    const Box b = r.world.box(*a);
    EXPECT_EQ(b.left, 80);
    EXPECT_EQ(b.top, 80);
    EXPECT_EQ(b.right, 120);
    EXPECT_EQ(b.bottom, 120);
    struct Case { double x, y; bool hit; };
    for (const Case& c : {Case{80, 80, true}, Case{119.9, 119.9, true}, Case{120, 100, false}, Case{79.9, 100, false},
                          Case{100, 120, false}}) {
        r.log.clear();
        r.engine.queue({PointerEvent::Type::press, c.x, c.y});
        r.engine.queue({PointerEvent::Type::release, 0, 0});
        r.step(2);
        EXPECT_EQ(r.count("a.press"), c.hit ? 1u : 0u) << c.x << "," << c.y;
    }
    // An area image gives the touch area whatever the element wears.
    a->area = "box";
    const Box big = r.world.box(*a);
    EXPECT_EQ(big.left, 100);
    EXPECT_EQ(big.right, 200);
    r.log.clear();
    r.engine.queue({PointerEvent::Type::press, 190, 190});
    r.engine.queue({PointerEvent::Type::release, 0, 0});
    r.step(2);
    EXPECT_EQ(r.count("a.press"), 1u);
    EXPECT_EQ(a->image, "ctr");
}

TEST(Engine, EnteringAWorldFromAPressHandlerTakesEffectAfterDrawing) {
    Rig r;
    r.world.define("first", {0}, [&](World& w) {
        Probe& a = r.probe(w, "a", 0, 0);
        r.probe(w, "b", 0, 0);  // also under the pointer, after a
        a.on_press_fn = [&](Probe& self) {
            r.world.enter("second");
            self.destroy();  // destroyed in its own handler: nothing more may run on it
        };
    });
    r.world.define("second", {0, 2560}, [&](World& w) { r.probe(w, "n", 0, 0); });
    r.engine.start("first");
    r.world.camera_x = 0;
    r.engine.queue({PointerEvent::Type::press, 10, 10});
    r.step();
    // The rest of frame 0 ran on the old world (b still got its press, update and draw),
    // a ran nothing after its destruction, and the new world was created after drawing.
    EXPECT_TRUE(r.logged("b.press@0"));
    EXPECT_TRUE(r.logged("b.draw@0"));
    EXPECT_FALSE(r.logged("a.hold@0"));
    EXPECT_FALSE(r.logged("a.update@0"));
    const auto pos_draw = std::find(r.log.begin(), r.log.end(), "b.draw@0");
    const auto pos_create = std::find(r.log.begin(), r.log.end(), "n.create@0");
    ASSERT_NE(pos_create, r.log.end());
    EXPECT_LT(pos_draw, pos_create);
    EXPECT_EQ(r.world.name(), "second");
    EXPECT_EQ(r.world.find("a"), nullptr);
    EXPECT_EQ(r.world.camera_x, 0);
    // The button is still down: the new world's element is held from the next frame on.
    r.step();
    EXPECT_TRUE(r.logged("n.hold@1"));
    EXPECT_FALSE(r.logged("n.press@1"));
}

TEST(Engine, AnElementCreatedDuringInputIsUpdatedAndDrawnInTheSameFrame) {
    Rig r;
    r.world.define("w", {0}, [&](World& w) {
        Probe& a = r.probe(w, "a", 0, 0);
        a.on_press_fn = [&](Probe&) {
            auto p = std::make_unique<Probe>(r.log, "made", 500, 500);
            p->world_frame = &r.frame_copy;
            r.world.create(std::move(p));
        };
    });
    r.engine.start("w");
    r.engine.queue({PointerEvent::Type::press, 10, 10});
    r.step();
    EXPECT_TRUE(r.logged("made.create@0"));
    EXPECT_TRUE(r.logged("made.update@0"));
    EXPECT_TRUE(r.logged("made.draw@0"));
}

TEST(Engine, PromptResultsArriveBeforeTimers) {
    struct Listener : Element {
        Listener(Log& l) : Element("l", 0, 0), log(l) {}
        void on_prompt(int id, bool ok, const std::string& text) override {
            log.push_back("prompt " + std::to_string(id) + " " + (ok ? "ok " : "cancel ") + text);
        }
        void on_timer(int) override { log.push_back("timer"); }
        Log& log;
    };
    Rig r;
    Listener* l = nullptr;
    r.world.define("w", {0}, [&](World& w) { l = static_cast<Listener*>(&w.add(std::make_unique<Listener>(r.log))); });
    r.engine.start("w");
    const int id = r.prompt.open("Name?", "");
    l->set_timer(0, 1);
    r.prompt.answer(true, " my beat ");
    r.step();
    EXPECT_EQ(r.log, Log({"prompt " + std::to_string(id) + " ok  my beat ", "timer"}));
}

// The pointer at rest is tested only against what moved since: every leave and hold must
// still be what testing every element each frame gives. A seeded random run of moves,
// speeds, image and area changes, deaths, new elements, camera moves, pointer moves and
// presses, against that full test computed here from the image table itself; timers set
// at random fire exactly when due, in layout order.
TEST(Engine, ARestingPointerLeavesAndHoldsAsTestingEveryElementWould) {
    Rig r;
    int made = 0;
    const auto make = [&](World& w, double x, double y, const std::string& image) {
        r.probe(w, "p" + std::to_string(made++), x, y, image);
    };
    r.world.define("w", {0}, [&](World& w) {
        for (int i = 0; i < 12; ++i) make(w, 25.0 * i, 20.0 * (i % 5), i % 3 == 0 ? "ctr" : "box");
    });
    r.engine.start("w");
    std::mt19937 rng(20261225);
    const auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    const std::vector<std::string> names{"box", "ctr", "", "nothing"};
    double px = -1, py = -1;
    bool down = false;
    std::vector<std::string> was;  // under the pointer at the last frame, layout order
    std::map<std::pair<std::string, int>, long long> due;
    for (int frame = 0; frame < 3000; ++frame) {
        for (int k = pick(4); k > 0; --k) {
            std::vector<Probe*> live;
            for (const auto& el : r.world.elements())
                if (!el->dead()) live.push_back(static_cast<Probe*>(el.get()));
            if (live.empty()) break;
            Probe& e = *live[static_cast<size_t>(pick(static_cast<int>(live.size())))];
            switch (pick(9)) {
                case 0: e.x += pick(3) == 0 ? 0 : pick(41) - 20; break;
                case 1: e.y = pick(200); break;
                case 2: e.speed = pick(4) == 0 ? pick(7) - 3 : 0; break;
                case 3: e.image = names[static_cast<size_t>(pick(4))]; break;
                case 4: e.area = names[static_cast<size_t>(pick(4))]; break;
                case 5: if (pick(6) == 0) e.destroy(); break;
                case 6: if (pick(4) == 0) {
                        auto p = std::make_unique<Probe>(r.log, "p" + std::to_string(made++), pick(300), pick(200),
                                                         names[static_cast<size_t>(pick(2))]);
                        p->world_frame = &r.frame_copy;
                        r.world.create(std::move(p));
                    }
                    break;
                case 7: if (pick(5) == 0) r.world.camera_x = pick(3) * 40; break;
                default: {
                    const int t = pick(Element::kTimers), after = pick(5);
                    e.set_timer(t, after);
                    auto key = std::make_pair(e.kind(), t);
                    if (after > 0) due[key] = r.world.frame() + after;
                    else due.erase(key);
                }
            }
        }
        switch (pick(12)) {
            case 0: px = pick(320); py = pick(220); r.engine.queue({PointerEvent::Type::move, px, py}); break;
            case 1: px = pick(2) ? -1 : 1300; r.engine.queue({PointerEvent::Type::move, px, py}); break;
            case 2: if (!down) { px = pick(320); py = pick(220); r.engine.queue({PointerEvent::Type::press, px, py}); down = true; } break;
            case 3: if (down) { r.engine.queue({PointerEvent::Type::release, 0, 0}); down = false; } break;
            default: break;
        }
        // The full test, as the input phase will see it: the motion of the last frame is done.
        std::vector<std::string> now;
        const bool on = px >= 0 && py >= 0 && px < kScreenW && py < kScreenH;
        for (const auto& el : r.world.elements()) {
            if (el->dead() || !on) continue;
            const ImageInfo* info = r.images.find(el->area.empty() ? el->image.str() : el->area.str());
            const double wx = r.world.camera_x + px, wy = r.world.camera_y + py;
            if (info && wx >= el->x - info->ox && wx < el->x - info->ox + info->w && wy >= el->y - info->oy &&
                wy < el->y - info->oy + info->h)
                now.push_back(el->kind());
        }
        std::vector<std::string> want_leaves, want_holds = down ? now : std::vector<std::string>{}, want_timers;
        for (const std::string& n : was)
            if (std::find(now.begin(), now.end(), n) == now.end() && r.world.find(n)) want_leaves.push_back(n);
        for (const auto& el : r.world.elements())
            for (int t = 0; t < Element::kTimers; ++t)
                if (auto it = due.find({el->kind(), t}); !el->dead() && it != due.end() && it->second == frame) {
                    want_timers.push_back(el->kind() + std::to_string(t));
                    due.erase(it);
                }
        r.log.clear();
        r.step();
        std::vector<std::string> leaves, holds, timers;
        const std::string at = "@" + std::to_string(frame);
        for (const std::string& entry : r.log) {
            if (entry.size() < at.size() || entry.compare(entry.size() - at.size(), at.size(), at) != 0) continue;
            const std::string name = entry.substr(0, entry.find('.')), what = entry.substr(name.size() + 1);
            if (what.rfind("leave@", 0) == 0) leaves.push_back(name);
            if (what.rfind("hold@", 0) == 0) holds.push_back(name);
            if (what.rfind("timer", 0) == 0) timers.push_back(name + what.substr(5, what.find('@') - 5));
        }
        ASSERT_EQ(leaves, want_leaves) << "frame " << frame;
        ASSERT_EQ(holds, want_holds) << "frame " << frame;
        ASSERT_EQ(timers, want_timers) << "frame " << frame;
        was = now;
    }
}

// Each element keeps its image's size and origin with the name it wears: frames of a
// pointer over moving elements look nothing up, and a new name is looked up once.
TEST(Engine, AnElementLooksItsImageUpOncePerNameItIsGiven) {
    struct Counting final : ImageTable {
        explicit Counting(const ImageTable& t) : inner(t) {}
        const ImageInfo* find(const std::string& name) const override {
            ++finds;
            return inner.find(name);
        }
        Picture paint(const std::string& n, double s) const override { return inner.paint(n, s); }
        const std::vector<std::string>& names() const override { return inner.names(); }
        const ImageTable& inner;
        mutable int finds = 0;
    };
    Images images;
    Counting counting(images);
    World world(counting);
    CallLog calls;
    ScriptedPrompt prompt(calls);
    Engine engine(world, prompt);
    NullCanvas canvas;
    Element* moving = nullptr;
    world.define("w", {0}, [&](World& w) {
        for (int i = 0; i < 20; ++i) w.add(std::make_unique<Element>("e" + std::to_string(i), 10.0 * i, 0, "box"));
        moving = &w.add(std::make_unique<Element>("m", 0, 0, "ctr"));
    });
    engine.start("w");
    moving->speed = 1;
    engine.queue({PointerEvent::Type::move, 50, 50});
    engine.step(canvas);
    const int first = counting.finds;
    EXPECT_LE(first, 21);
    for (int i = 0; i < 100; ++i) engine.step(canvas);
    EXPECT_EQ(counting.finds, first);
    moving->image = "box";
    moving->image = "box";  // the same name again: nothing to look up
    for (int i = 0; i < 10; ++i) engine.step(canvas);
    EXPECT_EQ(counting.finds, first + 1);
}

// A lookup by kind kept for every frame holds only while no element comes or goes: one
// destroyed is gone at once (before the sweep), a new one is found, and a world built
// anew hands back its own.
TEST(World, AKeptLookupByKindFollowsEveryElementThatComesOrGoes) {
    Rig r;
    Probe* a = nullptr;
    r.world.define("w", {0}, [&](World& w) { a = &r.probe(w, "a"); });
    r.engine.start("w");
    World::KindCache kept;
    EXPECT_EQ(r.world.find("a", kept), a);
    EXPECT_EQ(r.world.find("a", kept), a);
    a->destroy();
    EXPECT_EQ(r.world.find("a", kept), nullptr);
    r.world.sweep();
    Probe& b = r.probe(r.world, "a");
    EXPECT_EQ(r.world.find("a", kept), &b);
    a = nullptr;
    r.world.enter("w");
    r.world.apply_pending();
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(r.world.find("a", kept), a) << "the new world's own";
}

}  // namespace
}  // namespace sb
