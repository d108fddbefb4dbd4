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

}  // namespace
}  // namespace tavrilon
