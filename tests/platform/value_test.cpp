/*
 * Checks how numbers are written as text and how number and text values compare. Formatting is
 * held against fixed strings, then the fallback against std::to_chars over chosen and random
 * doubles. The tests share no state, and a fixed seed makes the random values repeatable.
 */
#include <gtest/gtest.h>

#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <random>

#include "platform/value.hpp"

namespace sb {
namespace {

TEST(Value, NumbersAreDrawnInPlainDecimal) {
    struct Case { double v; const char* text; };
    // Negative zero loses its sign, and 1e15 takes an exponent because that form is shorter than
    // sixteen digits.
    for (const Case& c : {Case{0, "0"}, Case{-0.0, "0"}, Case{1280, "1280"}, Case{-16, "-16"}, Case{2.5, "2.5"},
                          Case{0.1, "0.1"}, Case{1102, "1102"}, Case{1e15, "1e+15"}, Case{-1.25, "-1.25"}})
        EXPECT_EQ(format_number(c.v), c.text) << c.v;
}

// The fallback for standard libraries without to_chars(double) must write exactly what
// to_chars writes, or a browser build's traces would differ from the native ones.
TEST(Value, ShortestDecimalFallbackMatchesToChars) {
    std::mt19937_64 rng(11);
    std::uniform_int_distribution<uint64_t> bits;
    std::uniform_real_distribution<double> unit(-3000, 3000);
    std::vector<double> values = {0.1, 1e15, 1e16, 1.5e300, 5e-324, 0.0001, 0.001, 1e-5, 123456.789, -2.5e-7,
                                  1e21, 1234567890123456789.0, 0.3, 2.0 / 3};
    for (int i = 0; i < 50000; ++i) {
        double v = 0;
        const uint64_t b = bits(rng);
        // Random bits reach every size of exponent; the NaNs and infinities among them are skipped
        // below.
        std::memcpy(&v, &b, sizeof v);
        if (std::isfinite(v) && v != 0) values.push_back(v);
        values.push_back(unit(rng));
        // Sixteenths divided by 1000: 40.06 rounds to 40.0625 and gives 0.0400625.
        values.push_back(std::round(unit(rng) * 16) / 16 / 1000);
    }
    for (double v : values) {
        std::array<char, 64> buf{};
        const auto r = std::to_chars(buf.data(), buf.data() + buf.size(), v);
        ASSERT_EQ(shortest_decimal(v), std::string(buf.data(), r.ptr)) << std::hexfloat << v;
    }
}

TEST(Value, OpacityBroughtDownByTenthsReachesZeroWithinTolerance) {
    double o = 1;
    int steps = 0;
    while (!nearly_equal(o, 0)) {
        // 0.1 has no exact binary form, so ten subtractions leave roughly 1.4e-16.
        o -= 0.1;
        ++steps;
        ASSERT_LT(steps, 20);
    }
    EXPECT_EQ(steps, 10);
    EXPECT_NE(o, 0.0);  // the point of the tolerance
    EXPECT_FALSE(nearly_equal(0.1, 0));
}

TEST(Value, ATextFieldCanHoldTheNumberZero) {
    Value v;
    EXPECT_TRUE(v.is_number());
    EXPECT_EQ(v.text(), "0");
    v = "drum1";
    EXPECT_EQ(v.text(), "drum1");
    EXPECT_FALSE(Value("0") == Value(0.0));
}

}  // namespace
}  // namespace sb
