// bands_test.cpp: a picture painted a band of rows at a time (how the page paints its large
// pictures between frames) is the whole picture, byte for byte.
#include "shell/art.hpp"

#include <gtest/gtest.h>

#include <algorithm>

namespace sb::art {
namespace {

// The picture's rows [row0, row0 + rows) as the whole picture has them (all transparent
// when it has no pixels).
std::vector<uint8_t> rows_of(const Picture& whole, int row0, int rows) {
    const size_t stride = static_cast<size_t>(whole.w) * 4;
    if (whole.rgba.empty()) return std::vector<uint8_t>(stride * static_cast<size_t>(rows), 0);
    const auto from = whole.rgba.begin() + static_cast<std::ptrdiff_t>(stride * static_cast<size_t>(row0));
    return {from, from + static_cast<std::ptrdiff_t>(stride * static_cast<size_t>(rows))};
}

TEST(Art, EveryPictureIsPaintedTheSameBandByBandAsWhole) {
    // The phone's densities of the page's bench and of Lighthouse's mobile preset, and the
    // desktop's; bands of one row, of an odd height, and one short of the whole.
    for (double scale : {0.5633, 1.5}) {
        for (const ImageDef& d : image_defs()) {
            const Picture whole = paint(d, scale);
            const Size size = picture_size(d, scale);
            ASSERT_EQ(size.w, whole.w) << d.name;
            ASSERT_EQ(size.h, whole.h) << d.name;
            if (size.h == 0) continue;
            for (int band : {1, 37, std::max(1, size.h - 1)}) {
                for (int row0 = 0; row0 < size.h; row0 += band) {
                    const Picture b = paint_rows(d, scale, row0, band);
                    const int rows = std::min(band, size.h - row0);
                    ASSERT_EQ(b.w, whole.w) << d.name;
                    ASSERT_EQ(b.h, rows) << d.name << " rows " << row0 << "+" << band;
                    const std::vector<uint8_t> got =
                        b.rgba.empty() ? std::vector<uint8_t>(static_cast<size_t>(b.w) * rows * 4, 0) : b.rgba;
                    ASSERT_EQ(got, rows_of(whole, row0, rows))
                        << d.name << " at " << scale << ": rows " << row0 << "+" << rows << " differ";
                    ASSERT_EQ(b.captions.size(), whole.captions.size()) << d.name;
                }
            }
        }
    }
}

TEST(Art, ABandPastThePictureIsClippedToIt) {
    const ImageDef& d = *std::find_if(image_defs().begin(), image_defs().end(),
                                      [](const ImageDef& e) { return e.name == "seq_bg"; });
    const Size size = picture_size(d, 0.5);
    const Picture whole = paint(d, 0.5);
    const Picture tail = paint_rows(d, 0.5, size.h - 3, 50);
    EXPECT_EQ(tail.h, 3);
    EXPECT_EQ(tail.rgba, rows_of(whole, size.h - 3, 3));
    EXPECT_EQ(paint_rows(d, 0.5, size.h, 10).h, 0);
}

}  // namespace
}  // namespace sb::art
