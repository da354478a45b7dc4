// art_test.cpp: the painter's coverage and the pictures of the image list.
#include "shell/art.hpp"

#include <gtest/gtest.h>

#include <cmath>


namespace sb::art {
namespace {

uint8_t alpha_at(const Picture& p, int x, int y) { return p.rgba[(static_cast<size_t>(y) * p.w + x) * 4 + 3]; }

TEST(Art, EveryImageIsPaintedAtItsSizeTimesTheScale) {
    for (double scale : {1.0, 1.5, 2.0}) {
        for (const ImageDef& d : image_defs()) {
            const Picture p = paint(d, scale);
            if (!d.paint || d.info.solid) {  // a touch area only, or a flat colour
                EXPECT_EQ(p.w, 0) << d.name;
                continue;
            }
            EXPECT_EQ(p.w, std::lround(d.info.w * scale * d.info.detail)) << d.name << " at " << scale;
            EXPECT_EQ(p.h, std::lround(d.info.h * scale * d.info.detail)) << d.name << " at " << scale;
            // Captions alone bring no pixels; anything painted brings them all.
            if (!p.rgba.empty()) ASSERT_EQ(p.rgba.size(), static_cast<size_t>(p.w) * p.h * 4) << d.name;
            else EXPECT_FALSE(p.captions.empty()) << d.name << " has neither pixels nor captions";
            EXPECT_EQ(paint(d, scale).rgba, p.rgba) << d.name << " is not deterministic";
        }
    }
}

TEST(Art, ShapesAreSolidInsideClearOutsideAndSmoothOnTheEdge) {
    for (double scale : {1.0, 3.0}) {
        Raster r(40, 40, scale);
        r.rrect(10, 10, 20, 20, 4, hex(0xFFFFFF));
        const Picture p = r.finish();
        const auto at = [&](double wx, double wy) {
            return alpha_at(p, static_cast<int>(wx * scale), static_cast<int>(wy * scale));
        };
        EXPECT_EQ(at(20, 20), 255);
        EXPECT_EQ(at(5, 20), 0);
        EXPECT_EQ(at(10.5, 10.5), 0) << "the corner is rounded";
        // Along a row through the middle, the edge has partly covered pixels only
        // where the straight edge falls between pixel centres.
        Raster half(4, 4, 1);
        half.rrect(0, 0, 1.5, 4, 0, hex(0xFFFFFF));
        const Picture h = half.finish();
        EXPECT_EQ(alpha_at(h, 0, 2), 255);
        EXPECT_EQ(alpha_at(h, 1, 2), 128);
        EXPECT_EQ(alpha_at(h, 2, 2), 0);
    }
}

// A hollow halo is the same halo outside its shape and nothing inside the shape's
// straight parts, where the opaque shape it sits under would hide it.
TEST(Art, AHollowGlowMatchesAFullOneOutsideAndLeavesTheInsideClear) {
    for (double scale : {1.0, 2.0}) {
        Raster full(80, 60, scale), hollow(80, 60, scale);
        full.glow(20, 15, 40, 30, 6, 12, hex(0x7B6CFF, 0.5f));
        hollow.glow(20, 15, 40, 30, 6, 12, hex(0x7B6CFF, 0.5f), true);
        const Picture f = full.finish(), h = hollow.finish();
        const auto at = [&](const Picture& p, double wx, double wy) {
            return alpha_at(p, static_cast<int>(wx * scale), static_cast<int>(wy * scale));
        };
        EXPECT_EQ(at(h, 40, 30), 0) << "the middle";
        EXPECT_GT(at(f, 40, 30), 100);
        for (const auto& [wx, wy] : {std::pair{10.0, 30.0}, {40.0, 6.0}, {70.0, 50.0}, {14.0, 9.0}, {19.0, 30.0}})
            EXPECT_EQ(at(h, wx, wy), at(f, wx, wy)) << wx << ", " << wy << " at " << scale;
        EXPECT_GT(at(h, 16, 30), 0) << "the halo is there";
    }
}

}  // namespace
}  // namespace sb::art
