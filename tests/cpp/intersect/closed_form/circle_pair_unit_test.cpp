// The length unit two coplanar circles are compared in: 1 for ordinary
// sizes; where a square of the centre offset or of a radius would overflow,
// or every length is tiny, a power of two that brings the largest length into
// [1, 2), so that the lengths divided by it square to finite, normal numbers
// and come back exactly when multiplied by it.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>

#include "intersect/closed_form/circle_pair_unit.hpp"
#include "param_name.hpp"

namespace tavrilon {
namespace {

constexpr double INF = std::numeric_limits<double>::infinity();

struct UnitCase {
    const char* name;
    Vector2D offset;
    double r1 = 0.0;
    double r2 = 0.0;
    friend void PrintTo(const UnitCase& c, std::ostream* os) { *os << c.name; }
};

double largest_of(const UnitCase& c) {
    return std::fmax(std::fmax(std::fabs(c.offset.x), std::fabs(c.offset.y)), std::fmax(c.r1, c.r2));
}

TEST(CirclePairUnit, OrdinarySizesKeepOne) {
    const UnitCase cases[] = {
        {"unit", {1.0, 2.0}, 0.5, 3.0},
        {"concentric", {0.0, 0.0}, 1.0, 1.0},
        {"large_but_squarable", {1e150, -1e150}, 1e150, 1.0},
        {"smallest_unscaled_offset", {0x1p-450, 0.0}, 0.0, 0.0},
        {"smallest_unscaled_radius", {0.0, 0.0}, 0.0, 0x1p-450},
    };
    for (const UnitCase& c : cases) EXPECT_EQ(circle_pair_unit(c.offset, c.r1, c.r2), 1.0) << c.name;
}

class CirclePairUnitScaled : public ::testing::TestWithParam<UnitCase> {};

TEST_P(CirclePairUnitScaled, APowerOfTwoBringsTheLargestLengthIntoOneToTwo) {
    const UnitCase c = GetParam();
    const double unit = circle_pair_unit(c.offset, c.r1, c.r2);
    int exponent = 0;
    EXPECT_EQ(std::frexp(unit, &exponent), 0.5) << "not a power of two: " << unit;
    const double largest = largest_of(c) / unit;
    EXPECT_GE(largest, 1.0);
    EXPECT_LT(largest, 2.0);
    for (const double length : {c.offset.x, c.offset.y, c.r1, c.r2}) {
        const double scaled = length / unit;
        EXPECT_EQ(scaled * unit, length) << "not exact for " << length;
        EXPECT_LT(scaled * scaled, INF);
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, CirclePairUnitScaled,
                         ::testing::Values(UnitCase{"huge_offset", {0.0, -3e307}, 1.0, 1.0},
                                           UnitCase{"huge_radii", {1.0, 1.0}, 1e300, 0.0},
                                           UnitCase{"just_overflowing", {1e155, 0.0}, 1e155, 5e154},
                                           UnitCase{"tiny", {1e-300, 0.0}, 1e-300, 2e-300},
                                           UnitCase{"just_below_the_floor", {0x1p-451, 0.0}, 0.0, 0.0},
                                           UnitCase{"tiny_mixed_signs", {1e-200, -1e-200}, 3e-201, 0.0},
                                           UnitCase{"subnormal", {5e-324, 0.0}, 0.0, 0.0}),
                         testing_support::ParamName{});

TEST(CirclePairUnit, NothingToScaleKeepsOne) {
    EXPECT_EQ(circle_pair_unit({INF, 0.0}, 1e300, 1.0), 1.0);
    EXPECT_EQ(circle_pair_unit({0.0, std::nan("")}, 1e-300, 0.0), 1.0);
    EXPECT_EQ(circle_pair_unit({0.0, 0.0}, 0.0, 0.0), 1.0);
}

}  // namespace
}  // namespace tavrilon
