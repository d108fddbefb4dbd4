// The size unit of the closed-form solvers: the power of two at or below a
// size, and the tolerance taken in it.

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

#include "intersect/closed_form/size_unit.hpp"

namespace tavrilon {
namespace {

constexpr double INF = std::numeric_limits<double>::infinity();

std::uint64_t bits(double x) { return std::bit_cast<std::uint64_t>(x); }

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

TEST(SolveInUnits, RootsAreThoseOfTheEquationInItsOwnVariable) {
    // (t - 3·2^20)(t - 5·2^20) = 0, and a double root at 2^20·7.
    const double k = 0x1p20;
    const QuadraticSolution two = solve_in_units(1.0, -8.0 * k, 15.0 * k * k, 0.0, 1e-7 * k, k);
    EXPECT_EQ(two, (QuadraticSolution{QuadraticSolution::Kind::Two, 3.0 * k, 5.0 * k}));
    const QuadraticSolution touching = solve_in_units(1.0, -14.0 * k, 49.0 * k * k, 0.0, 1e-7 * k, k);
    EXPECT_EQ(touching.kind, QuadraticSolution::Kind::Touching);
    EXPECT_EQ(touching.first, 7.0 * k);
}

}  // namespace
}  // namespace tavrilon
