/*
 * Checks scale_pow2(x, e), which multiplies x by 2^e, against a table of edge cases and then
 * against std::ldexp over a grid of exponents. The table covers overflow, underflow, signed zero,
 * infinity and NaN, and exponents for which 2^e itself is no double.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <vector>

#include "math/scale_pow2.hpp"
#include "test_support.hpp"

namespace tavrilon {
namespace {

using testing_support::kNaN;
constexpr double kInf = std::numeric_limits<double>::infinity();

struct Pow2Case {
    double x;
    std::int32_t e;
    double expected;
};

class ScalePow2Table : public ::testing::TestWithParam<Pow2Case> {};

TEST_P(ScalePow2Table, Value) {
    const Pow2Case& c = GetParam();
    const double got = scale_pow2(c.x, c.e);
    // NaN compares unequal even to itself, so EXPECT_EQ could not check it.
    if (std::isnan(c.expected)) {
        EXPECT_TRUE(std::isnan(got));
    } else {
        EXPECT_EQ(got, c.expected);
        // EXPECT_EQ takes 0.0 and -0.0 as equal; the sign bit tells them apart.
        EXPECT_EQ(std::signbit(got), std::signbit(c.expected));
    }
}

// The row with 2^-1000 and e = 1999 needs several steps, since 2^1999 overflows although the
// result 2^999 does not.
INSTANTIATE_TEST_SUITE_P(Cases, ScalePow2Table,
                         ::testing::Values(Pow2Case{1.0, 1500, kInf},      // 2^1000 finite, then 2^500 overflows
                                           Pow2Case{1.0, -2000, 0.0},      // steps down to 2^-1000, then underflows
                                           Pow2Case{0.0, 5000, 0.0},       // zero stops the stepping
                                           Pow2Case{-0.0, 5000, -0.0}, Pow2Case{kNaN, 3, kNaN},
                                           Pow2Case{kInf, -5000, kInf},
                                           Pow2Case{0.5, 1024, 0x1p1023},  // a naive 2^1024 would overflow
                                           Pow2Case{3.0, 1000, 0x1.8p1001}, Pow2Case{3.0, -1000, 0x1.8p-999},
                                           Pow2Case{0x1p-1000, 1999, 0x1p999},
                                           Pow2Case{0x1p1000, -2074, 0x1p-1074},  // down to the smallest subnormal
                                           Pow2Case{-1.25, 7, -160.0}));

TEST(ScalePow2, MatchesPlainProductInRange) {
    // The last exponent reached is 998. The ends go past the finite range: 1e300 at 998 gives
    // infinity and 3e-300 at -1000 gives zero.
    for (std::int32_t e = -1000; e <= 1000; e += 37) {
        for (double x : {1.0, -0.75, 1.9999999999999998, 3e-300, 1e300}) {
            const double expected = std::ldexp(x, e);
            EXPECT_EQ(scale_pow2(x, e), expected) << x << " " << e;
        }
    }
}

}  // namespace
}  // namespace tavrilon
