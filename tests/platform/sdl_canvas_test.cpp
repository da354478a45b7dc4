// The window's canvas on SDL's software renderer: texts far wider than the screen are
// drawn only where they can be seen, and what is seen is right.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

#include "platform/sdl/pixel_blend.hpp"
#include "platform/sdl/sdl_canvas.hpp"
#include "platform/text_metrics.hpp"

#ifndef STEPBEAT_FONT_DIR
#error "STEPBEAT_FONT_DIR must name the fonts folder"
#endif

namespace sb::sdl {
namespace {

// Texts only: no image is ever drawn here.
class NoImages final : public ImageTable {
public:
    const ImageInfo* find(const std::string&) const override { return nullptr; }
    Picture paint(const std::string&, double) const override { return {}; }
    const std::vector<std::string>& names() const override { return names_; }

private:
    std::vector<std::string> names_;
};
const NoImages kNoImages;

struct Screen : ::testing::Test {
    SDL_Surface* surface = nullptr;
    SDL_Renderer* renderer = nullptr;
    void SetUp() override {
        ASSERT_EQ(TTF_Init(), 0);
        surface = SDL_CreateRGBSurfaceWithFormat(0, 1280, 720, 32, SDL_PIXELFORMAT_RGBA32);
        renderer = SDL_CreateSoftwareRenderer(surface);
        ASSERT_NE(renderer, nullptr) << SDL_GetError();
    }
    void TearDown() override {
        if (renderer) SDL_DestroyRenderer(renderer);
        if (surface) SDL_FreeSurface(surface);
        TTF_Quit();
    }
    // Columns of the band y0..y1 that hold a light pixel.
    std::vector<bool> lit_columns(int y0, int y1) {
        std::vector<bool> lit(1280, false);
        const auto* px = static_cast<const Uint8*>(surface->pixels);
        for (int y = y0; y < y1; ++y)
            for (int x = 0; x < 1280; ++x)
                if (px[y * surface->pitch + x * 4] > 128) lit[static_cast<size_t>(x)] = true;
        return lit;
    }
};

TEST_F(Screen, ATenThousandCharacterTextFillsTheScreenWidthAndNoMore) {
    SdlCanvas canvas(renderer, STEPBEAT_FONT_DIR, kNoImages);
    ASSERT_TRUE(canvas.set_scale(1.0)) << canvas.error();
    std::string line(10000, 'W');
    canvas.begin(0, 0);
    canvas.text(TextStyle{Font::f1, Colour::white, Align::centre}, 640, 100, line);      // centred: both ends off screen
    // Left-aligned so that only its last 100 units reach the screen.
    const double width = canvas.text_width(Font::f1, line);
    canvas.text(TextStyle{Font::f1, Colour::white, Align::left}, 100 - width, 300, line);
    canvas.text(TextStyle{Font::f1, Colour::white, Align::left}, -2 * width, 500, line);  // wholly off screen
    canvas.end();
    const auto centred = lit_columns(100, 130);
    EXPECT_TRUE(centred[2] || centred[3] || centred[4] || centred[5]) << "the left edge of the screen is covered";
    EXPECT_TRUE(centred[1275] || centred[1276] || centred[1277] || centred[1278]) << "and the right edge";
    const auto tail = lit_columns(300, 330);
    int first = -1, last = -1;
    for (int x = 0; x < 1280; ++x)
        if (tail[static_cast<size_t>(x)]) {
            if (first < 0) first = x;
            last = x;
        }
    EXPECT_GE(first, 0);
    EXPECT_LE(first, 24) << "the visible tail starts at the screen's edge";
    EXPECT_NEAR(last, 100, 4) << "and ends where the text ends";
    const auto gone = lit_columns(500, 530);
    EXPECT_EQ(std::count(gone.begin(), gone.end(), true), 0);
}

TEST_F(Screen, LineBreaksStackLinesDownwards) {
    SdlCanvas canvas(renderer, STEPBEAT_FONT_DIR, kNoImages);
    ASSERT_TRUE(canvas.set_scale(1.0)) << canvas.error();
    canvas.begin(0, 0);
    canvas.text(TextStyle{Font::f0, Colour::white, Align::left}, 100, 100, "AAAA\nAAAA");
    canvas.end();
    const auto first = lit_columns(100, 128), second = lit_columns(134, 160), gap_below = lit_columns(175, 200);
    EXPECT_TRUE(first[110]);
    EXPECT_TRUE(second[110]);
    EXPECT_FALSE(gap_below[110]);
}

// Bytes that are not UTF-8 (a hand-edited name) are drawn as one U+FFFD for each bad
// sequence, as the text metrics measure them, not as SDL_ttf would read them (it takes an
// overlong 'A' for an 'A' and swallows the letter after a sequence cut short).
TEST_F(Screen, BadBytesAreDrawnAsTheReplacementCharacter) {
    const std::string r = "\xEF\xBF\xBD";
    struct Case {
        std::string bad, drawn;
    };
    const Case cases[] = {{"x\xC1\x81y", "x" + r + r + "y"},
                          {"x\xE2\x82Zy", "x" + r + "Zy"},
                          {"two\nlines\xFF", "two\nlines" + r}};
    const auto pixels = [&](const std::string& text) {
        SdlCanvas canvas(renderer, STEPBEAT_FONT_DIR, kNoImages);
        EXPECT_TRUE(canvas.set_scale(1.0)) << canvas.error();
        SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
        SDL_RenderClear(renderer);
        canvas.begin(0, 0);
        canvas.text(TextStyle{Font::f0, Colour::white, Align::left}, 100, 100, text);
        canvas.text(TextStyle{Font::f1, Colour::white, Align::centre}, 640, 300, text);
        canvas.end();
        SDL_RenderFlush(renderer);
        const auto* px = static_cast<const Uint8*>(surface->pixels);
        return std::vector<Uint8>(px, px + surface->pitch * surface->h);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.bad));
        const std::vector<Uint8> bad = pixels(c.bad), drawn = pixels(c.drawn);
        EXPECT_GT(std::count_if(drawn.begin(), drawn.end(), [](Uint8 v) { return v > 128; }), 100) << "something is drawn";
        EXPECT_TRUE(bad == drawn);
    }
}

// The canvas's own blending lays a picture's pixels as SDL's blitter does, to the bit:
// random pixels (every alpha, clear and opaque ones among them), rows of every length
// round the four pixels it takes at once, over a window's 32-bit pixels with and without
// an alpha byte of their own.
TEST(PixelBlend, LaysPicturesOverPixelsExactlyAsSdlDoes) {
    std::mt19937 engine(7);
    const auto rng = [&engine] { return static_cast<Uint32>(engine()); };
    for (Uint32 to : {SDL_PIXELFORMAT_RGB888, SDL_PIXELFORMAT_ARGB8888}) {
        for (int w : {1, 3, 4, 5, 8, 13, 24}) {
            SCOPED_TRACE(std::string(SDL_GetPixelFormatName(to)) + ", " + std::to_string(w) + " wide");
            const int h = 9;
            SDL_Surface* src = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
            SDL_Surface* sdl = SDL_CreateRGBSurfaceWithFormat(0, w + 3, h, 32, to);
            SDL_Surface* own = SDL_CreateRGBSurfaceWithFormat(0, w + 3, h, 32, to);
            ASSERT_TRUE(src && sdl && own) << SDL_GetError();
            for (int y = 0; y < h; ++y) {
                auto* s = reinterpret_cast<Uint32*>(static_cast<Uint8*>(src->pixels) + y * src->pitch);
                auto* d = reinterpret_cast<Uint32*>(static_cast<Uint8*>(sdl->pixels) + y * sdl->pitch);
                for (int x = 0; x < w; ++x) {
                    const Uint32 a = y == 0 ? 0 : y == 1 ? 255 : rng() & 0xff;
                    s[x] = a << 24 | (rng() & 0xffffff);
                }
                for (int x = 0; x < w + 3; ++x) d[x] = rng();
            }
            std::memcpy(own->pixels, sdl->pixels, static_cast<size_t>(sdl->pitch) * static_cast<size_t>(h));
            SDL_SetSurfaceBlendMode(src, SDL_BLENDMODE_BLEND);
            SDL_Rect at{2, 0, w, h};
            ASSERT_EQ(SDL_BlitSurface(src, nullptr, sdl, &at), 0) << SDL_GetError();
            blend_over(static_cast<const uint32_t*>(src->pixels), src->pitch / 4,
                       static_cast<uint32_t*>(own->pixels) + 2, own->pitch / 4, w, h);
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w + 3; ++x) {
                    const auto at_ = [&](SDL_Surface* s_) {
                        return reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s_->pixels) + y * s_->pitch)[x];
                    };
                    ASSERT_EQ(at_(own), at_(sdl)) << "at x " << x << ", y " << y;
                }
            SDL_FreeSurface(src);
            SDL_FreeSurface(sdl);
            SDL_FreeSurface(own);
        }
    }
}

// A solid image with the dimmer's colour and size.
class Dimmer final : public ImageTable {
public:
    const ImageInfo* find(const std::string& name) const override { return name == "dim" ? &info_ : nullptr; }
    Picture paint(const std::string&, double) const override { return {}; }
    const std::vector<std::string>& names() const override { return names_; }

private:
    ImageInfo info_{1280, 720, 0, 0, Rgba{0, 0, 0, 0.5f}, 1};
    std::vector<std::string> names_{"dim"};
};

TEST(WindowCover, ReachesTheLetterboxBarsAndLeavesTheViewLetterboxed) {
    ASSERT_EQ(TTF_Init(), 0);
    SDL_Surface* wide = SDL_CreateRGBSurfaceWithFormat(0, 1600, 720, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_Renderer* r = SDL_CreateSoftwareRenderer(wide);
    ASSERT_NE(r, nullptr) << SDL_GetError();
    SDL_RenderSetLogicalSize(r, 1280, 720);  // bars 160 pixels wide either side
    {
        const Dimmer table;
        SdlCanvas canvas(r, STEPBEAT_FONT_DIR, table);
        ASSERT_TRUE(canvas.set_scale(1.0)) << canvas.error();
        canvas.set_clear_colour(Rgba{1, 1, 1, 1});
        canvas.begin(0, 0);
        canvas.cover_window("dim");
        canvas.image("dim", 0, 0, 1);  // the world's own area, through the view
        SDL_RenderFlush(r);
        const auto red = [&](int x, int y) { return static_cast<const Uint8*>(wide->pixels)[y * wide->pitch + x * 4]; };
        EXPECT_NEAR(red(10, 360), 128, 2) << "the bar is dimmed";
        EXPECT_NEAR(red(1590, 360), 128, 2);
        EXPECT_NEAR(red(800, 360), 64, 2) << "the view: dimmed twice";
        int lw = 0, lh = 0;
        SDL_RenderGetLogicalSize(r, &lw, &lh);
        EXPECT_EQ(lw, 1280);
        EXPECT_EQ(lh, 720);
    }
    SDL_DestroyRenderer(r);
    SDL_FreeSurface(wide);
    TTF_Quit();
}

// The app shortens texts by the widths it knows without a renderer; the window's faces
// must set them no wider, at every density, or a shortened name would still overflow.
TEST_F(Screen, TheFontsSetTextsNoWiderThanTheAppReckonsAndNotMuchNarrower) {
    const std::vector<std::string> lines = {
        "Save10", "WWWWWWWWWW", "iiiiiiiiiiiiii", "My groove #2", " spaced out ", "{[(<\\|/>)]};=#'\"`~",
        "caf\xC3\xA9 ol\xC3\xA9 \xC3\x87" "a va \xC3\x9C" "ber \xC3\x9F", "\xCE\xA1\xCF\x85\xCE\xB8\xCE\xBC\xCF\x8C\xCF\x82",
        "\xD0\xA0\xD0\xB8\xD1\x82\xD0\xBC \xD0\x96\xD0\xA9", "0123456789", "AVATAR Toyota WAVE", "a\xE2\x80\xA6",
        "\xC5\x81\xC3\xB3" "d\xC5\xBA \xC4\x8C" "esk\xC3\xBD", "release now to load", "hold on to save"};
    for (double scale : {1.0, 1.5, 2.0, 3.0}) {
        SdlCanvas canvas(renderer, STEPBEAT_FONT_DIR, kNoImages);
        ASSERT_TRUE(canvas.set_scale(scale)) << canvas.error();
        for (Font f : {Font::f0, Font::f1, Font::f15}) {
            for (const std::string& line : lines) {
                const double real = canvas.text_width(f, line), reckoned = text_width(f, line);
                // Pixel rounding of the hinted advances, at most half a pixel a letter.
                const double rounding = 0.5 * static_cast<double>(line.size()) / scale;
                EXPECT_LE(real, reckoned + rounding) << line << " in font " << static_cast<int>(f) << " at " << scale;
                EXPECT_GE(real, reckoned * 0.95 - rounding) << line << " in font " << static_cast<int>(f) << " at " << scale;
            }
        }
    }
}

}  // namespace
}  // namespace sb::sdl
