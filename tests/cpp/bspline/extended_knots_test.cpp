#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "bspline/extended_knots.hpp"
#include "test_support.hpp"

namespace tavrilon {
namespace {

using testing_support::kNaN;
constexpr double kInf = std::numeric_limits<double>::infinity();

TEST(ExtendedKnots, OpenVectorsReadTheirFlatKnots) {
    const std::vector<double> flat{0, 0, 1, 2, 2};
    const ExtendedKnots k{flat};
    for (std::int64_t i = 0; i < 5; ++i) EXPECT_EQ(k(i), flat[static_cast<std::size_t>(i)]);
}

TEST(ExtendedKnots, PeriodicVectorsRepeatByWholePeriods) {
    // Three knots per period of 4: 1, 2, 3.5 then 5, 6, 7.5 and so on.
    const std::vector<double> flat{1, 2, 3.5, 5, 6, 7.5};
    const ExtendedKnots k{flat, true, 3, 4.0};
    const double want[] = {-7, -6, -4.5, -3, -2, -0.5, 1, 2, 3.5, 5, 6, 7.5, 9, 10, 11.5};
    for (std::int64_t i = -6; i < 9; ++i) EXPECT_EQ(k(i), want[i + 6]) << i;
    // The sequence never decreases, across as many periods as asked.
    for (std::int64_t i = -40; i < 40; ++i) EXPECT_LE(k(i), k(i + 1)) << i;
}

TEST(ExtendedKnots, ShiftByPeriodsNeverGivesNaN) {
    EXPECT_EQ(shifted_by_periods(1.5, 3, 2.0), 7.5);
    EXPECT_EQ(shifted_by_periods(1.5, -2, 2.0), -2.5);
    EXPECT_EQ(shifted_by_periods(1.5, 0, 2.0), 1.5);
    // An infinite period: the base knot for q = 0, infinities beyond it.
    EXPECT_EQ(shifted_by_periods(1.5, 0, kInf), 1.5);
    EXPECT_EQ(shifted_by_periods(-kInf, 1, kInf), kInf);
    EXPECT_EQ(shifted_by_periods(kInf, -1, kInf), -kInf);
    EXPECT_EQ(shifted_by_periods(-kInf, 0, kInf), -kInf);
    EXPECT_EQ(shifted_by_periods(2.0, 1, kInf), kInf);
}

TEST(ExtendedKnots, SaturatedFloor) {
    EXPECT_EQ(saturated_floor(2.75), 2);
    EXPECT_EQ(saturated_floor(-2.25), -3);
    EXPECT_EQ(saturated_floor(-0.0), 0);
    EXPECT_EQ(saturated_floor(kNaN), 0);
    EXPECT_EQ(saturated_floor(kInf), INT64_MAX);
    EXPECT_EQ(saturated_floor(-kInf), INT64_MIN);
    EXPECT_EQ(saturated_floor(9223372036854775808.0), INT64_MAX);
    EXPECT_EQ(saturated_floor(-9223372036854775808.0), INT64_MIN);
    EXPECT_EQ(saturated_floor(-1e300), INT64_MIN);
    EXPECT_EQ(saturated_floor(9007199254740993.0), 9007199254740992);
}

}  // namespace
}  // namespace tavrilon
