// The tolerance the closed-form solvers judge by: a NaN or negative confusion
// or angular tolerance reads as 0, every other value (the parametric one
// always) passes unchanged, bit for bit.

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

#include "intersect/closed_form/tolerance_floor.hpp"

namespace tavrilon {
namespace {

constexpr double INF = std::numeric_limits<double>::infinity();

std::uint64_t bits(double x) { return std::bit_cast<std::uint64_t>(x); }

TEST(ToleranceFloor, NaNOrNegativeReadsAsZero) {
    for (const double bad : {std::nan(""), -std::nan(""), -1e-7, -0x1p-1074, -INF}) {
        const Tolerance t = floored(Tolerance{bad, bad, bad});
        EXPECT_EQ(bits(t.confusion), bits(0.0)) << bad;
        EXPECT_EQ(bits(t.angular), bits(0.0)) << bad;
        EXPECT_EQ(bits(t.parametric), bits(bad)) << "the parametric tolerance is not the solvers' to floor";
    }
}

TEST(ToleranceFloor, OtherValuesPassUnchanged) {
    for (const double good : {0.0, -0.0, 0x1p-1074, 1e-7, 0.5, 1e300, INF}) {
        const Tolerance t = floored(Tolerance{good, good, good});
        EXPECT_EQ(bits(t.confusion), bits(good)) << good;
        EXPECT_EQ(bits(t.angular), bits(good)) << good;
        EXPECT_EQ(bits(t.parametric), bits(good)) << good;
    }
    // Each field on its own: a bad one does not disturb the other.
    const Tolerance mixed = floored(Tolerance{-1.0, 1e-12, 1e-9});
    EXPECT_EQ(mixed, (Tolerance{0.0, 1e-12, 1e-9}));
    EXPECT_EQ(floored(Tolerance{1e-7, std::nan(""), 1e-9}), (Tolerance{1e-7, 0.0, 1e-9}));
}

struct SizeUnitCase {
    double size;
    double unit;
};

class SizeUnit : public testing::TestWithParam<SizeUnitCase> {};

// The power of two at or below the size's magnitude; 1 where its square would
// leave the normal range or where it has no size.
TEST_P(SizeUnit, IsThePowerOfTwoAtOrBelowTheSize) {
    const SizeUnitCase c = GetParam();
    EXPECT_EQ(bits(size_unit(c.size)), bits(c.unit)) << c.size;
}

INSTANTIATE_TEST_SUITE_P(Table, SizeUnit,
                         testing::Values(SizeUnitCase{1.0, 1.0}, SizeUnitCase{1.999, 1.0}, SizeUnitCase{2.0, 2.0},
                                         SizeUnitCase{3.0, 2.0}, SizeUnitCase{0.75, 0.5}, SizeUnitCase{-3.0, 2.0},
                                         SizeUnitCase{1e6, 0x1p19}, SizeUnitCase{0x1p-400, 0x1p-400},
                                         SizeUnitCase{0x1p-401, 1.0}, SizeUnitCase{0x1p400, 1.0},
                                         SizeUnitCase{0.0, 1.0}, SizeUnitCase{std::nan(""), 1.0},
                                         SizeUnitCase{INF, 1.0}, SizeUnitCase{0x1p-1074, 1.0}));

TEST(ToleranceInUnits, DividesTheConfusionOnly) {
    EXPECT_EQ(in_units(Tolerance{3e-7, 1e-12, 1e-9}, 0x1p20), (Tolerance{3e-7 / 0x1p20, 1e-12, 1e-9}));
    EXPECT_EQ(in_units(Tolerance{}, 1.0), Tolerance{});
}

}  // namespace
}  // namespace tavrilon
