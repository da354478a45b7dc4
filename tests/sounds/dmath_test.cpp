// The generator's own math functions must agree with the C library to near the last bit,
// or the sounds would quietly change when they replaced it.
#include <gtest/gtest.h>

#include <cmath>

#include "dmath.hpp"

namespace {

TEST(DeterministicMath, MatchesTheCLibrary) {
    for (double x : {-700.0, -3.7, -1.0, -1e-3, 0.0, 2e-5, 0.4, 1.0, 6.2, 31.4, 150.0, 2000.5}) {
        SCOPED_TRACE(x);
        EXPECT_NEAR(sg::dm::sin(x), std::sin(x), 1e-13);
        EXPECT_NEAR(sg::dm::cos(x), std::cos(x), 1e-13);
        EXPECT_NEAR(sg::dm::tanh(x / 10), std::tanh(x / 10), 1e-13);
        if (x < 700) {
            EXPECT_NEAR(sg::dm::exp(x / 5) / std::exp(x / 5), 1.0, 1e-14);
        }
        if (x > 0) {
            EXPECT_NEAR(sg::dm::log(x), std::log(x), 1e-13);
        }
    }
    EXPECT_NEAR(sg::dm::semitones(12), 2.0, 1e-14);
    EXPECT_NEAR(sg::dm::db(-20), 0.1, 1e-15);
}

}  // namespace
