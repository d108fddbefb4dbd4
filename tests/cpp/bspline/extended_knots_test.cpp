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

TEST(ExtendedKnots, PeriodicKnotsAgreeWithAnIndependentUnrolling) {
    // Knots 0, 0, 1, 2.5 and period 4 (n = 4, two more stored knots 4, 4),
    // unrolled here by repeated addition and subtraction of the period.
    const std::vector<double> flat{0, 0, 1, 2.5, 4, 4};
    const double period = 4.0;
    std::vector<double> want;
    for (int q = -3; q <= 3; ++q) {
        for (std::size_t r = 0; r < 4; ++r) want.push_back(flat[r] + q * period);
    }
    for (std::int64_t i = -12; i < 16; ++i) {
        const double w = want[static_cast<std::size_t>(i + 12)];
        EXPECT_EQ(periodic_knot(flat, 4, period, i), w) << i;
        EXPECT_EQ((ExtendedKnots{flat, true, 4, period}(i)), w) << i;
        // The stored knots are read as they are; the rest match the extension.
        const double stored = 0 <= i && i < 6 ? flat[static_cast<std::size_t>(i)] : w;
        EXPECT_EQ(unrolled_knot(flat, 4, period, i), stored) << i;
    }
}

TEST(ExtendedKnots, StoredKnotsComeBackExactlyWhereTheSumWouldRound) {
    // a + (c - a) rounds away from c here: the stored seam knot c wins
    // inside the stored range.
    const double a = -0.25059395899671943;
    const double c = 0.0003275156096879615;
    const std::vector<double> flat{a, -0.125, c};
    const double period = c - a;
    ASSERT_NE(a + period, c);
    EXPECT_EQ(unrolled_knot(flat, 2, period, 2), c);
    EXPECT_EQ(periodic_knot(flat, 2, period, 2), a + period);
    EXPECT_EQ(unrolled_knot(flat, 2, period, 3), -0.125 + period);
    EXPECT_EQ(unrolled_knot(flat, 2, period, -1), -0.125 - period);
}

TEST(ExtendedKnots, AnInfinitePeriodKeepsTheBasePeriodAndPutsTheRestAtInfinity) {
    // Finite knots whose period overflows, and infinite end knots.
    const std::vector<double> huge{-1e308, 0.0, 1.0, 1e308};
    const double period = huge.back() - huge.front();
    ASSERT_EQ(period, kInf);
    const std::vector<double> infinite{-kInf, 0.0, kInf};
    struct Case {
        const std::vector<double>* flat;
        std::int64_t n;
        std::int64_t i;
        double want;
    };
    const Case cases[] = {
        {&huge, 3, 0, -1e308},   {&huge, 3, 2, 1.0},      {&huge, 3, 3, kInf},       {&huge, 3, 7, kInf},
        {&huge, 3, -1, -kInf},   {&huge, 3, -5, -kInf},   {&infinite, 2, 0, -kInf},  {&infinite, 2, 1, 0.0},
        {&infinite, 2, 2, kInf}, {&infinite, 2, 4, kInf}, {&infinite, 2, -1, -kInf}, {&infinite, 2, -2, -kInf},
    };
    for (const Case& c : cases) {
        const double got = periodic_knot(*c.flat, c.n, kInf, c.i);
        EXPECT_EQ(got, c.want) << c.i;
        EXPECT_EQ((ExtendedKnots{*c.flat, true, c.n, kInf}(c.i)), c.want) << c.i;
    }
    // Ordered across the seams, never NaN.
    for (std::int64_t i = -9; i < 9; ++i) {
        EXPECT_LE(periodic_knot(huge, 3, kInf, i), periodic_knot(huge, 3, kInf, i + 1)) << i;
        EXPECT_LE(periodic_knot(infinite, 2, kInf, i), periodic_knot(infinite, 2, kInf, i + 1)) << i;
    }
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
