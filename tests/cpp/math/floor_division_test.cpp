/*
 * Checks integer division and remainder that round toward negative infinity, then rank counting in
 * a sorted sequence. Small operands are compared with a floating-point floor, while operands near
 * the 64-bit limits need integer expectations because a double cannot hold them all exactly.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "math/floor_division.hpp"
#include "math/sorted_counts.hpp"

namespace tavrilon {
namespace {

TEST(FloorDivision, AgreesWithTheRealQuotientOnBothSidesOfZero) {
    for (std::int64_t b = 1; b <= 9; ++b) {
        for (std::int64_t a = -40; a <= 40; ++a) {
            // For a = -7, b = 2 the quotient -3.5 floors to -4, where integer division would
            // truncate to -3; the remainder is then 1, inside [0, b).
            const auto want = static_cast<std::int64_t>(std::floor(static_cast<double>(a) / static_cast<double>(b)));
            EXPECT_EQ(floor_div(a, b), want) << a << " / " << b;
            const std::int64_t r = floor_mod(a, b);
            EXPECT_GE(r, 0);
            EXPECT_LT(r, b);
            EXPECT_EQ(floor_div(a, b) * b + r, a);
        }
    }
}

TEST(FloorDivision, FarIndices) {
    constexpr std::int64_t big = INT64_C(1) << 62;
    EXPECT_EQ(floor_div(-big - 1, 3), -(big + 1 + 2) / 3);
    EXPECT_EQ(floor_mod(-big - 1, 3), (3 - (big + 1) % 3) % 3);
    EXPECT_EQ(floor_div(INT64_MIN, 2), INT64_MIN / 2);
    EXPECT_EQ(floor_mod(INT64_MIN, 7), 6);
    // Seven times 1317624576693539401 is 2^63 - 1, so truncation leaves remainder -1 and the floor
    // lies one lower.
    EXPECT_EQ(floor_div(INT64_MIN, 7), INT64_C(-1317624576693539402));
    EXPECT_EQ(floor_div(INT64_MAX, 1), INT64_MAX);
}

TEST(SortedCounts, CountBelowAndAtMostAroundRepeatedValues) {
    const std::vector<double> s{-1.0, 0.0, 0.0, 0.0, 2.5, 7.0, 7.0};
    struct Case {
        double x;
        std::size_t below;
        std::size_t at_most;
    };
    // For 0.0, one item is below and four are at most it; the difference is the run of three
    // zeros.
    const Case cases[] = {{-2.0, 0, 0}, {-1.0, 0, 1}, {-0.0, 1, 4}, {0.0, 1, 4},       {1.0, 4, 4},
                          {2.5, 4, 5},  {7.0, 5, 7},  {8.0, 7, 7},  {-INFINITY, 0, 0}, {INFINITY, 7, 7}};
    for (const Case& c : cases) {
        EXPECT_EQ(count_below(s, c.x), c.below) << c.x;
        EXPECT_EQ(count_at_most(s, c.x), c.at_most) << c.x;
    }
    EXPECT_EQ(count_at_most(std::span<const double>{}, 1.0), 0u);
}

}  // namespace
}  // namespace tavrilon
