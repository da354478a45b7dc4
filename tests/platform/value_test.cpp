#include <gtest/gtest.h>

#include "platform/value.hpp"

namespace sb {
namespace {

TEST(Value, NumbersAreDrawnInPlainDecimal) {
    struct Case { double v; const char* text; };
    for (const Case& c : {Case{0, "0"}, Case{-0.0, "0"}, Case{1280, "1280"}, Case{-16, "-16"}, Case{2.5, "2.5"},
                          Case{0.1, "0.1"}, Case{1102, "1102"}, Case{1e15, "1e+15"}, Case{-1.25, "-1.25"}})
        EXPECT_EQ(format_number(c.v), c.text) << c.v;
}

TEST(Value, OpacityBroughtDownByTenthsReachesZeroWithinTolerance) {
    double o = 1;
    int steps = 0;
    while (!nearly_equal(o, 0)) {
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
