/*
 * Checks the pieces of a bounded Newton search one at a time. A checked range feeds the clamp and
 * the held-on-bound test, while the curvature, acceptance and step limits depend on numbers alone.
 * The inputs favour edge values such as NaN, infinity and zero.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>

#include "math/newton_step.hpp"
#include "test_support.hpp"
#include "values/internal_failure.hpp"

namespace tavrilon {
namespace {

using namespace newton;

using testing_support::kNaN;
constexpr double kInf = std::numeric_limits<double>::infinity();

TEST(NewtonStep, RangesRefuseNaNAndReversedBounds) {
    EXPECT_FALSE(checked_range(std::nullopt, "search").bounded);
    const Range r = checked_range(Bounds1D{-kInf, 2.0}, "search");
    EXPECT_TRUE(r.bounded);
    EXPECT_EQ(r.lo, -kInf);
    EXPECT_EQ(r.hi, 2.0);
    EXPECT_TRUE(checked_range(Bounds1D{1.0, 1.0}, "search").bounded);
    for (const Bounds1D b : {Bounds1D{2.0, 1.0}, Bounds1D{kNaN, 1.0}, Bounds1D{0.0, kNaN}}) {
        try {
            (void)checked_range(b, "search");
            // Reached only if checked_range returned; without it a missing exception would go
            // unnoticed.
            ADD_FAILURE() << b.lo << ", " << b.hi;
        } catch (const InternalFailure& e) {
            EXPECT_STREQ(e.what(), "search: bounds must be ordered and not NaN");
        }
    }
}

TEST(NewtonStep, ClampAndHeldOnBound) {
    const Range r{true, -1.0, 1.0};
    EXPECT_EQ(clamp(-5.0, r), -1.0);
    EXPECT_EQ(clamp(5.0, r), 1.0);
    EXPECT_EQ(clamp(0.25, r), 0.25);
    // NaN passes through; turning it into a bound would disguise a failed step as a usable point.
    EXPECT_TRUE(std::isnan(clamp(kNaN, r)));
    EXPECT_EQ(clamp(1e300, Range{}), 1e300);
    // On a bound with the slope pointing outwards the minimum stays there.
    EXPECT_TRUE(held_on_bound(-1.0, 0.5, r));
    EXPECT_TRUE(held_on_bound(1.0, -0.5, r));
    EXPECT_FALSE(held_on_bound(-1.0, -0.5, r));
    // A zero slope does not count as pointing outward.
    EXPECT_FALSE(held_on_bound(1.0, 0.0, r));
    EXPECT_FALSE(held_on_bound(0.0, 1.0, r));
    EXPECT_FALSE(held_on_bound(-1.0, 0.5, Range{}));
}

TEST(NewtonStep, CurvatureIsAlwaysPositiveAndOnTheScaleOfTheSlope) {
    EXPECT_EQ(safe_curvature(3.0, 2.0), 2.0);
    // For a negative h the larger of |g| and |h| is scaled by the floor, so the step |g| / c is at
    // most 1 / CURVATURE_FLOOR.
    EXPECT_EQ(safe_curvature(3.0, -2.0), 3.0 * CURVATURE_FLOOR);
    EXPECT_EQ(safe_curvature(-1.0, -4.0), 4.0 * CURVATURE_FLOOR);
    // MIN_NORMAL keeps the divisor above zero when slope and curvature both vanish.
    EXPECT_EQ(safe_curvature(0.0, 0.0), MIN_NORMAL * CURVATURE_FLOOR);
    EXPECT_GT(safe_curvature(kNaN, kNaN), 0.0);
    for (double g : {1e-300, 1.0, 1e300}) {
        for (double h : {0.0, -0.0, -1e-300, -1.0, -1e300}) {
            const double c = safe_curvature(g, h);
            EXPECT_GT(c, 0.0);
            EXPECT_TRUE(std::isfinite(c));
        }
    }
}

TEST(NewtonStep, AcceptanceLevelAndStepThreshold) {
    EXPECT_EQ(acceptance_level(1.0), 1.0 + DECREASE_SLACK);
    // The slack scales with |f|; scaled with f itself, the level for -4 would fall below f.
    EXPECT_EQ(acceptance_level(-4.0), -4.0 + 4.0 * DECREASE_SLACK);
    EXPECT_GT(acceptance_level(0.0), 0.0);
    EXPECT_EQ(step_threshold(0.0, 1e-9), 1e-9);
    // The tolerance grows with the position: 0.5 * (1 + |-3|) = 2.
    EXPECT_EQ(step_threshold(-3.0, 0.5), 2.0);
}

}  // namespace
}  // namespace tavrilon
