// The desktop's stand-in for an ad network: when its card shows, how it closes, where
// its banner goes and what it looks like, fed the SDL events a user's clicks and keys make.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_ttf.h>

#include <array>
#include <functional>
#include <map>

#include "app/app.hpp"
#include "platform/sdl/sdl_ads.hpp"
#include "platform/sdl/sdl_canvas.hpp"
#include "platform/sdl/sdl_services.hpp"
#include "shell/layout.hpp"
#include "support/harness.hpp"

#ifndef STEPBEAT_FONT_DIR
#error "STEPBEAT_FONT_DIR must name the fonts folder"
#endif

namespace sb::sdl {
namespace {

using namespace ad_look;

SDL_Event key(SDL_Keycode k, Uint32 type = SDL_KEYDOWN) {
    SDL_Event ev{};
    ev.type = type;
    ev.key.keysym.sym = k;
    return ev;
}

// Coordinates are cut to whole pixels as SDL carries them, so a fractional centre lands on the
// pixel to its upper left.
SDL_Event button(Uint32 type, double x, double y) {
    SDL_Event ev{};
    ev.type = type;
    ev.button.button = SDL_BUTTON_LEFT;
    ev.button.x = static_cast<Sint32>(x);
    ev.button.y = static_cast<Sint32>(y);
    return ev;
}

SDL_Event motion_to(double x, double y) {
    SDL_Event ev{};
    ev.type = SDL_MOUSEMOTION;
    ev.motion.x = static_cast<Sint32>(x);
    ev.motion.y = static_cast<Sint32>(y);
    return ev;
}

// The middle of the close button, which the click tests press and the drawing test samples for the
// cross.
const double kCloseCx = kCloseX + kCloseSize / 2, kCloseCy = kCloseY + kCloseSize / 2;

TEST(StandInAds, AShowPutsTheCardUpOnlyAfterALoadAndEachLoadGivesOneShow) {
    struct Case {
        const char* what;
        std::vector<const char*> calls;  // init, load, show, close (Escape)
        bool up;
    };
    const std::vector<Case> cases = {
        {"a show before anything", {"show"}, false},
        {"a load and a show before the initialisation", {"load", "show", "init", "show"}, false},
        {"a show before a load", {"init", "show"}, false},
        {"a load, then a show", {"init", "load", "show"}, true},
        {"two loads give one show", {"init", "load", "load", "show", "close", "show"}, false},
        {"a show while the card is up does nothing and keeps the load", {"init", "load", "show", "load", "show"}, true},
        {"... which the next show uses", {"init", "load", "show", "load", "show", "close", "show"}, true},
        {"a load after a show brings the next", {"init", "load", "show", "close", "load", "show"}, true},
    };
    for (const Case& c : cases) {
        StandInAds ads([] { return 1.0; });
        // Copying into a std::string makes the comparisons below compare text, not pointers.
        for (const std::string call : c.calls) {
            if (call == "init") ads.init("unit", "app");
            if (call == "load") ads.load_interstitial();
            if (call == "show") ads.show_interstitial();
            if (call == "close") {
                // Escape is taken only while a card is up, so this also proves that the show
                // before it worked.
                EXPECT_TRUE(ads.handle(key(SDLK_ESCAPE)));
            }
        }
        EXPECT_EQ(ads.card_up(), c.up) << c.what;
    }
}

// The common start: one load, used up by one show, with no link opener and a scale of 1.
StandInAds shown() {
    StandInAds ads([] { return 1.0; });
    ads.init("unit", "app");
    ads.load_interstitial();
    ads.show_interstitial();
    return ads;
}

TEST(StandInAds, TheCloseButtonClosesOnAPressAndAReleaseOnItEscapeAndTheBackKeyAtOnce) {
    using Events = std::vector<SDL_Event>;
    const double away_x = 640, away_y = 400;  // on the card, off its close button
    struct Case {
        const char* what;
        Events events;
        bool up;
    };
    const std::vector<Case> cases = {
        {"a click on the close button", {button(SDL_MOUSEBUTTONDOWN, kCloseCx, kCloseCy),
                                         button(SDL_MOUSEBUTTONUP, kCloseCx, kCloseCy)}, false},
        {"a click at the close button's corner", {button(SDL_MOUSEBUTTONDOWN, kCloseX, kCloseY + kCloseSize - 1),
                                                  button(SDL_MOUSEBUTTONUP, kCloseX, kCloseY + kCloseSize - 1)}, false},
        {"a press on it, slid off", {button(SDL_MOUSEBUTTONDOWN, kCloseCx, kCloseCy),
                                     button(SDL_MOUSEBUTTONUP, away_x, away_y)}, true},
        {"a press elsewhere, slid onto it", {button(SDL_MOUSEBUTTONDOWN, away_x, away_y),
                                             button(SDL_MOUSEBUTTONUP, kCloseCx, kCloseCy)}, true},
        {"a lift on it without a press (the finger that was down when it opened)",
         {button(SDL_MOUSEBUTTONUP, kCloseCx, kCloseCy)}, true},
        {"a click just outside it", {button(SDL_MOUSEBUTTONDOWN, kCloseX - 1, kCloseCy),
                                     button(SDL_MOUSEBUTTONUP, kCloseX - 1, kCloseCy)}, true},
        {"Escape", {key(SDLK_ESCAPE)}, false},
        {"the back key", {key(SDLK_AC_BACK)}, false},
        {"other keys", {key(SDLK_q), key(SDLK_RETURN), key(SDLK_ESCAPE, SDL_KEYUP)}, true},
    };
    for (const Case& c : cases) {
        StandInAds ads = shown();
        // The card takes each event, even one that does nothing, such as another key or a lift
        // without a press. Otherwise the app underneath would react to input meant for the card.
        for (const SDL_Event& ev : c.events) EXPECT_TRUE(ads.handle(ev)) << c.what << ": the card's event";
        EXPECT_EQ(ads.card_up(), c.up) << c.what;
    }
    // Down, nothing is its: every event goes on to the app.
    StandInAds ads([] { return 1.0; });
    // The same kinds of event that close a card must pass through when there is none.
    for (const SDL_Event& ev : {key(SDLK_ESCAPE), button(SDL_MOUSEBUTTONDOWN, kCloseCx, kCloseCy)})
        EXPECT_FALSE(ads.handle(ev));
}

// A link opener that notes what it was asked to open.
class NotedLinks final : public Links {
public:
    void open(const std::string& url) override { opened.push_back(url); }
    std::string share(const std::string&) override { return {}; }
    std::vector<std::string> opened;
};

TEST(StandInAds, AClickOnAGetButtonOpensItsAppsLinkTheCardStaysUpAndTheBannersButtonIsTheBanners) {
    using Events = std::vector<SDL_Event>;
    // The order matters: the first link belongs to the first tile and to the banner, the second to
    // the second tile.
    const std::array<std::string, 2> promoted = {"https://example.org/store/one", "https://example.org/store/two"};
    const double g1x = kGetX[0] + kGetW / 2, g2x = kGetX[1] + kGetW / 2, gy = kGetY + kGetH / 2;
    // At scale 1 the banner is 576 by 90, so centred at the bottom its corner is (1280 - 576) / 2
    // = 352 and 720 - 90 = 630.
    const double bx = 352, by = 630;  // where the app puts the banner at 1 px a unit
    // The banner's button is placed relative to the banner, so its position moves with bx and by.
    const double bgx = bx + kBannerGetX + kBannerGetW / 2, bgy = by + kBannerGetY + kBannerGetH / 2;
    const auto click = [](double x, double y) {
        return Events{button(SDL_MOUSEBUTTONDOWN, x, y), button(SDL_MOUSEBUTTONUP, x, y)};
    };
    struct Case {
        const char* what;
        bool card;
        Events events;
        std::vector<std::string> opened;
        // One value serves the whole case: press, motion and release must all be taken or all
        // passed on. A press on the banner's GET therefore keeps the release that follows, even
        // 200 units away.
        bool taken;  // every event was the stand-in's, none reached the app
    };
    const std::vector<Case> cases = {
        {"the first tile's GET", true, click(g1x, gy), {promoted[0]}, true},
        {"the second tile's GET", true, click(g2x, gy), {promoted[1]}, true},
        {"the second's corners", true,
         {button(SDL_MOUSEBUTTONDOWN, kGetX[1], kGetY), button(SDL_MOUSEBUTTONUP, kGetX[1] + kGetW - 1, kGetY + kGetH - 1)},
         {promoted[1]}, true},
        {"both, one after the other", true, {click(g1x, gy)[0], click(g1x, gy)[1], click(g2x, gy)[0], click(g2x, gy)[1]},
         {promoted[0], promoted[1]}, true},
        {"just outside the first", true, click(kGetX[0] - 1, gy), {}, true},
        {"just below the second", true, click(g2x, kGetY + kGetH), {}, true},
        {"pressed on one, let go on the other", true,
         {button(SDL_MOUSEBUTTONDOWN, g1x, gy), button(SDL_MOUSEBUTTONUP, g2x, gy)}, {}, true},
        {"pressed off it, slid on", true, {button(SDL_MOUSEBUTTONDOWN, 640, 300), button(SDL_MOUSEBUTTONUP, g1x, gy)},
         {}, true},
        {"a lift on it without a press", true, {button(SDL_MOUSEBUTTONUP, g1x, gy)}, {}, true},
        {"the banner's button under the card", true, click(bgx, bgy), {}, true},
        {"the banner's GET, the card down", false, click(bgx, bgy), {promoted[0]}, true},
        {"the banner's GET pressed, slid off and let go", false,
         {button(SDL_MOUSEBUTTONDOWN, bgx, bgy), motion_to(bgx - 200, bgy), button(SDL_MOUSEBUTTONUP, bgx - 200, bgy)},
         {}, true},
        {"elsewhere on the banner: the app's", false, click(bx + 40, bgy), {}, false},
        {"the card's GET places, the card down: the app's", false, click(g1x, gy), {}, false},
    };
    for (const Case& c : cases) {
        NotedLinks links;
        StandInAds ads([] { return 1.0; }, &links, promoted);
        ads.init("unit", "app");
        // Must follow init, since a banner added earlier is ignored.
        ads.add_banner("unit", 1);
        ads.move_banner(bx, by);
        if (c.card) {
            ads.load_interstitial();
            ads.show_interstitial();
        }
        // With the card up, the banner's button lies beneath it: the click is taken but opens
        // nothing. With the card down, the places of the card's own buttons belong to the app
        // again.
        for (const SDL_Event& ev : c.events) EXPECT_EQ(ads.handle(ev), c.taken) << c.what;
        EXPECT_EQ(links.opened, c.opened) << c.what;
        EXPECT_EQ(ads.card_up(), c.card) << c.what << ": a GET leaves the card up";
    }
    // Without an opener (a build that has none), the buttons are still the card's.
    StandInAds ads = shown();
    // No opener was passed to shown(), so the click has to be taken without a link to open.
    for (const SDL_Event& ev : click(g1x, gy)) EXPECT_TRUE(ads.handle(ev));
    EXPECT_TRUE(ads.card_up());
}

TEST(StandInAds, TheBannerReportsItsSizeInDisplayPixelsAndStaysWhereTheAppPutItInTheView) {
    double scale = 2;
    StandInAds ads([&scale] { return scale; });
    ads.add_banner("unit", 1);
    EXPECT_FALSE(ads.has_banner()) << "before the initialisation";
    EXPECT_EQ(ads.banner_width(), 0);
    ads.init("unit", "app");
    ads.add_banner("unit", 1);
    EXPECT_TRUE(ads.has_banner());
    // 320 dp at scale 2 in a view 720 units and 400 dp tall: 320 * 2 * 1.8 = 1152 pixels. The
    // height is 50 * 2 * 1.8 = 180.
    EXPECT_EQ(ads.banner_width(), 320 * 2 * 720 / 400.0) << "320 dp, the view 400 dp tall";
    EXPECT_EQ(ads.banner_height(), 50 * 2 * 720 / 400.0);
    // Pixels go in and view units come out: at scale 2, 704 / 2 = 352 and 1260 / 2 = 630.
    ads.move_banner(704, 1260);
    EXPECT_EQ(ads.banner_x(), 352);
    EXPECT_EQ(ads.banner_y(), 630);
    scale = 1;  // the window made smaller
    // The place is kept in view units, so it holds when the scale changes, while the width in
    // pixels halves from 1152 to 576.
    EXPECT_EQ(ads.banner_x(), 352);
    EXPECT_EQ(ads.banner_width(), 576);
}

TEST(StandInAds, TheAppPutsTheBannerAtTheBottomCentreInTheLayoutsBannerPlaceAtEveryDensity) {
    for (double scale : {1.0, 1.5, 3.0}) {
        test::TempDir dir;
        FileStorage storage(dir.path());
        RecordingAudio audio;
        CallLog log;
        ScriptedPrompt prompt(log);
        RecordingLinks links(log);
        StandInAds ads([scale] { return scale; });
        SdlDisplay display([scale] { return scale; });
        Services services{audio, storage, prompt, links, ads, display};
        App app(services);
        app.start();
        NullCanvas canvas;
        while (app.world().name() != "main_r") app.frame(canvas);
        // The loop stops as soon as the world is main_r, so this is the first frame run in it, the
        // one that brings up the card.
        app.frame(canvas);
        EXPECT_TRUE(ads.card_up()) << "main_r's first frame shows the one loaded at the start";
        // The tolerance covers rounding on the way from units to pixels and back, for instance at
        // scale 1.5.
        EXPECT_NEAR(ads.banner_x() + kBannerW / 2, kScreenW / 2, 1e-9) << scale;
        EXPECT_NEAR(ads.banner_y() + kBannerH, kScreenH, 1e-9) << scale;
        const layout::Rect& place = layout::kBanner;
        EXPECT_GE(ads.banner_x(), place.x);
        EXPECT_LE(ads.banner_x() + kBannerW, place.right());
        EXPECT_GE(ads.banner_y(), place.y);
    }
}

// The stand-in's pictures through the app's image table, on SDL's software renderer.
struct Drawn : ::testing::Test {
    // Null until made, because TearDown runs even when an assertion in SetUp fails partway.
    SDL_Surface* surface = nullptr;
    SDL_Renderer* renderer = nullptr;
    void SetUp() override {
        ASSERT_EQ(TTF_Init(), 0);
        // RGBA32 lays the bytes out as red, green, blue, alpha on any machine, which lightness()
        // relies on. At 1280 by 720, one pixel is one view unit at scale 1.
        surface = SDL_CreateRGBSurfaceWithFormat(0, 1280, 720, 32, SDL_PIXELFORMAT_RGBA32);
        renderer = SDL_CreateSoftwareRenderer(surface);
        ASSERT_NE(renderer, nullptr) << SDL_GetError();
    }
    void TearDown() override {
        // The renderer goes first, as it draws into the surface. The canvas is local to the test
        // body, so it is already gone before the renderer and TTF shut down.
        if (renderer) SDL_DestroyRenderer(renderer);
        if (surface) SDL_FreeSurface(surface);
        TTF_Quit();
    }
    // One frame: the app's (a mid grey), then the stand-in's over it.
    void frame(SdlCanvas& canvas, StandInAds& ads) {
        canvas.set_clear_colour(hex(0x808080));
        canvas.begin(0, 0);
        canvas.end();
        ads.draw(canvas);
    }
    int lightness(double x, double y) const {
        // Rows are pitch bytes apart, which may be more than 1280 * 4, and each pixel takes 4
        // bytes. Alpha is left out of the average.
        const auto* p = static_cast<const Uint8*>(surface->pixels) + static_cast<int>(y) * surface->pitch +
                        static_cast<int>(x) * 4;
        return (p[0] + p[1] + p[2]) / 3;
    }
};

TEST_F(Drawn, TheCardCoversTheScreenWithACloseButtonThatStandsOutAndGoesWithItsBanner) {
    SdlCanvas canvas(renderer, STEPBEAT_FONT_DIR, app_images());
    ASSERT_TRUE(canvas.set_scale(1.0)) << canvas.error();
    StandInAds ads = shown();
    ads.add_banner("unit", 1);
    ads.move_banner(352, 630);
    frame(canvas, ads);
    // The point 652,714 lies inside the banner, which is light, so a dark reading there shows that
    // the card hides the banner too.
    for (auto [x, y] : {std::pair{2.0, 2.0}, {1277.0, 717.0}, {652.0, 714.0}, {20.0, 400.0}})
        EXPECT_LT(lightness(x, y), 20) << "the app is covered at " << x << "," << y;
    // Off the centre, so that the sample hits the disc and misses the cross.
    EXPECT_GT(lightness(kCloseCx - 14, kCloseCy - 2), 240) << "a white disc";
    EXPECT_LT(lightness(kCloseX - 12, kCloseCy), 60) << "on a dark panel";
    EXPECT_LT(lightness(kCloseCx, kCloseCy), 60) << "with a dark cross on it";
    // The GET buttons are painted where they take clicks: light pills on dark tiles.
    for (double gx : kGetX) {
        // Both ends are sampled, 12 units in, so a pill drawn narrower than its click area or
        // shifted from it would fail.
        EXPECT_GT(lightness(gx + 12, kGetY + kGetH / 2), 100) << "a GET button at " << gx;
        EXPECT_GT(lightness(gx + kGetW - 12, kGetY + kGetH / 2), 100) << "a GET button at " << gx;
        EXPECT_LT(lightness(gx - 6, kGetY + kGetH / 2), 70) << "the tile beside it";
        EXPECT_LT(lightness(gx + kGetW / 2, kGetY + kGetH + 6), 70) << "the tile under it";
    }

    ASSERT_TRUE(ads.handle(key(SDLK_ESCAPE)));
    // The surface keeps the old picture until a new frame is drawn, so closing the card shows only
    // after this.
    frame(canvas, ads);
    EXPECT_EQ(lightness(2, 2), 0x80) << "the app shows again";
    EXPECT_EQ(lightness(kCloseCx - 14, kCloseCy - 2), 0x80);
    EXPECT_GT(lightness(652, 714), 200) << "the banner, light, at the bottom centre";
    // The banner starts at 630, so 620 is 10 units above it. The next two points are 12 units
    // beyond its sides at 352 and 928.
    EXPECT_EQ(lightness(640, 620), 0x80) << "no taller than 90 units";
    EXPECT_EQ(lightness(340, 700), 0x80);
    EXPECT_EQ(lightness(940, 700), 0x80);
    // The banner's GET: a pill in the metronome's colour where it takes clicks, on the
    // light strip.
    const double bgx = 352 + kBannerGetX, bgy = 630 + kBannerGetY + kBannerGetH / 2;
    // Built from the same constants as the click test, so what is painted and what takes clicks
    // are held to one place.
    EXPECT_LT(lightness(bgx + 10, bgy), 200) << "the banner's GET button";
    EXPECT_LT(lightness(bgx + kBannerGetW - 10, bgy), 200);
    EXPECT_GT(lightness(bgx - 6, bgy), 200) << "the strip beside it";
}

// Links: only the two configured ones, and only https.
TEST(SdlLinks, OpensOnlyTheLinksItWasGivenAndOnlyHttpsOnes) {
    std::vector<std::string> opened;
    // The middle link is configured but plain http, so being on the list is not enough to be
    // opened.
    SdlLinks links({"https://example.org/store/a", "http://example.org/store/b", "https://example.org/store/c"},
                   [&opened](const std::string& url) { opened.push_back(url); });
    for (const char* url : {"https://example.org/store/a", "http://example.org/store/b", "https://example.org/store/c",
                            "https://example.org/store/a?x", "https://evil.example/", "file:///etc/passwd", ""})
        links.open(url);
    // The match is on the whole string: the first link with ?x added is not opened. The https link
    // that was never configured is refused as well, and the order of opening is checked too.
    EXPECT_EQ(opened, (std::vector<std::string>{"https://example.org/store/a", "https://example.org/store/c"}));
}

}  // namespace
}  // namespace sb::sdl
