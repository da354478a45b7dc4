// The places a retained picture redraws, from the frame's calls against those it shows:
// a table of frames (nothing changed, a call moved, one added or gone, overlapping and
// apart, reordered, a window cover coming and going, a clip, off the layer), each with
// the places expected, worked out by hand from touched(): the call's pixels at the scale,
// a pixel wider all round.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/draw_diff.hpp"

namespace sb {
namespace {

DrawCall picture(uint64_t id, float x, float y, float w, float h) {
    DrawCall c;
    c.content = id;
    c.x = x;
    c.y = y;
    c.w = w;
    c.h = h;
    c.r = c.g = c.b = c.a = 255;
    return c;
}

DrawCall dimmer() {
    DrawCall c;
    c.fill = true;
    c.w = 1280;
    c.h = 720;
    c.a = 128;
    c.window = true;
    return c;
}

DrawCall clipped(DrawCall c, PixelRect clip) {
    c.clip = clip;
    return c;
}

DrawCall faded(DrawCall c, uint8_t a) {
    c.a = a;
    return c;
}

const PixelRect kLayer{0, 0, 1280, 720};
const DrawCall kBack = picture(1, 0, 0, 1280, 720);
const DrawCall kCell = picture(2, 100, 200, 50, 40);
const DrawCall kHead = picture(3, 300, 100, 24, 300);

struct Case {
    std::string name;
    std::vector<DrawCall> shown, next;
    double scale;
    bool all;
    std::vector<PixelRect> places;
};

TEST(DrawDiff, RedrawsWhatCameWentOrChangedAndNothingElse) {
    const std::vector<Case> cases = {
        {"nothing changed", {kBack, kCell, kHead}, {kBack, kCell, kHead}, 1, false, {}},
        {"nothing at all", {}, {}, 1, false, {}},
        // Moved by 10: where it was and where it is, overlapping, become one.
        {"one call moved", {kBack, kCell, kHead}, {kBack, kCell, picture(3, 310, 100, 24, 300)}, 1, false,
         {{299, 99, 36, 302}}},
        // Moved far: two places apart.
        {"one call moved far", {kBack, kCell, kHead}, {kBack, kCell, picture(3, 600, 100, 24, 300)}, 1, false,
         {{299, 99, 26, 302}, {599, 99, 26, 302}}},
        {"a call added", {kBack, kHead}, {kBack, kCell, kHead}, 1, false, {{99, 199, 52, 42}}},
        {"a call gone", {kBack, kCell, kHead}, {kBack, kHead}, 1, false, {{99, 199, 52, 42}}},
        {"a call's opacity changed", {kBack, kCell}, {kBack, faded(kCell, 51)}, 1, false, {{99, 199, 52, 42}}},
        // Two changes that overlap make one place, their bounding box.
        {"overlapping changes", {kBack}, {kBack, picture(4, 100, 100, 20, 20), picture(5, 110, 110, 20, 20)}, 1,
         false, {{99, 99, 32, 32}}},
        // The same call twice, once more or once less: only the one.
        {"a call doubled", {kBack, kCell}, {kBack, kCell, kCell}, 1, false, {{99, 199, 52, 42}}},
        // At two pixels a unit, the places are twice as large.
        {"at another scale", {kBack}, {kBack, kCell}, 2, false, {{199, 399, 102, 82}}},
        // The calls left alone swapped: what lies over what changed, so everything.
        {"calls reordered", {kBack, kCell, kHead}, {kBack, kHead, kCell}, 1, true, {kLayer}},
        // A dimmer over the whole window coming or going: every pixel, the bars too.
        {"a dimmer came", {kBack, kCell}, {kBack, kCell, dimmer()}, 1, true, {kLayer}},
        {"a dimmer went", {kBack, kCell, dimmer()}, {kBack, kCell}, 1, true, {kLayer}},
        {"a dimmer stayed", {kBack, dimmer(), kCell}, {kBack, dimmer(), faded(kCell, 9)}, 1, false,
         {{99, 199, 52, 42}}},
        // A clipped call changes only inside its clip; one clipped away changes nothing.
        {"a clipped call", {kBack}, {kBack, clipped(kCell, {120, 190, 100, 100})}, 1, false, {{120, 199, 31, 42}}},
        {"clipped away", {kBack}, {kBack, clipped(kCell, {500, 500, 10, 10})}, 1, false, {}},
        // Only the layer's pixels: a call half off its edge, one wholly off it.
        {"half off the layer", {kBack}, {kBack, picture(6, -10, -10, 20, 20)}, 1, false, {{0, 0, 11, 11}}},
        {"off the layer", {kBack}, {kBack, picture(6, 2000, 10, 20, 20)}, 1, false, {}},
    };
    // Each again with a first and a last call off the layer that differ, so that every call
    // is between the ends both frames share and is matched one for one: among a few
    // (sought one by one) and with 70 calls more off the layer (hashed). The same places.
    const auto padded = [](const std::vector<DrawCall>& calls, int more, float end) {
        std::vector<DrawCall> out{picture(900, 2000 + end, 0, 1, 1)};
        for (int i = 0; i < more; ++i) out.push_back(picture(static_cast<uint64_t>(1000 + i), 2000, 10, 5, 5));
        out.insert(out.end(), calls.begin(), calls.end());
        out.push_back(picture(901, 2000 + end, 0, 1, 1));
        return out;
    };
    for (const Case& c : cases) {
        for (const int more : {-1, 0, 70}) {
            SCOPED_TRACE(c.name + (more < 0 ? "" : ", between ends that differ, " + std::to_string(more) + " calls more"));
            const Redraw r = more >= 0 ? redraw_places(padded(c.shown, more, 0), padded(c.next, more, 1), c.scale, 1280, 720)
                                       : redraw_places(c.shown, c.next, c.scale, 1280, 720);
            EXPECT_EQ(r.all, c.all);
            ASSERT_EQ(r.places.size(), c.places.size());
            for (const PixelRect& want : c.places)
                EXPECT_NE(std::find(r.places.begin(), r.places.end(), want), r.places.end())
                    << want.x << "," << want.y << " " << want.w << "x" << want.h;
            // The places never overlap: each is drawn once.
            for (size_t i = 0; i < r.places.size(); ++i)
                for (size_t j = i + 1; j < r.places.size(); ++j) EXPECT_FALSE(overlaps(r.places[i], r.places[j]));
        }
    }
}

TEST(DrawDiff, ManyPlacesBecomeTheirBoundingBox) {
    std::vector<DrawCall> next = {kBack};
    // 40 small changes apart from each other along a row.
    for (int i = 0; i < 40; ++i) next.push_back(picture(static_cast<uint64_t>(10 + i), 10.0f + 30.0f * static_cast<float>(i), 50, 10, 10));
    const Redraw r = redraw_places({&kBack, 1}, next, 1, 1280, 720);
    ASSERT_EQ(r.places.size(), 1u);
    EXPECT_EQ(r.places[0], (PixelRect{9, 49, 30 * 39 + 12, 12}));
}

TEST(DrawDiff, SplitsBeforeTheMovingImagesFirstDrawing) {
    const std::vector<DrawCall> calls = {kBack, kCell, kHead, kCell, kHead};
    EXPECT_EQ(split_before(calls, 3), 2u);
    EXPECT_EQ(split_before(calls, 1), 0u);
    EXPECT_EQ(split_before(calls, 99), calls.size());
    EXPECT_EQ(split_before(calls, 0), calls.size());
    // A fill of a solid of that id is not its drawing.
    DrawCall solid = kHead;
    solid.fill = true;
    EXPECT_EQ(split_before(std::vector<DrawCall>{kBack, solid}, 3), 2u);
}

TEST(DrawDiff, RectangleArithmetic) {
    EXPECT_EQ(intersection({0, 0, 10, 10}, {5, 5, 10, 10}), (PixelRect{5, 5, 5, 5}));
    EXPECT_TRUE(intersection({0, 0, 10, 10}, {10, 0, 5, 5}).empty());  // touching edges share nothing
    EXPECT_FALSE(overlaps({0, 0, 10, 10}, {10, 0, 5, 5}));
    EXPECT_EQ(bounding({0, 0, 10, 10}, {20, 5, 5, 10}), (PixelRect{0, 0, 25, 15}));
    EXPECT_EQ(bounding({}, {20, 5, 5, 10}), (PixelRect{20, 5, 5, 10}));
    EXPECT_EQ(touched(picture(1, 10.3f, 20, 5, 5), 2), (PixelRect{19, 39, 13, 12}));
}

}  // namespace
}  // namespace sb
