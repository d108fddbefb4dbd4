// The distance from a point of one curve to the other near a parameter:
// concentric circles of radii 1 and 2 are 1 apart at equal angles; started
// off that valley, the gap finds it within the range of t allowed, stays
// above it when the range excludes it, and never exceeds the distance at the
// start.

#include <gtest/gtest.h>

#include "intersect/numeric/curve_evaluator.hpp"
#include "intersect/numeric/valley_gap.hpp"
#include "numeric_support.hpp"

namespace tavrilon::itest {
namespace {

TEST(ValleyGapTest, FollowsTheValleyWithinTheRangeGiven) {
    const CurveArg a = whole(circle(P(0, 0, 0), V(0, 0, 1), 1.0));
    const CurveArg b = whole(circle(P(0, 0, 0), V(0, 0, 1), 2.0));
    const CurveEvaluator ea(a);
    const CurveEvaluator eb(b);
    // On the valley already: the distance between the circles.
    EXPECT_NEAR(valley_gap(ea, eb, 0.3, 0.3, 0.0, 1.0), 1.0, 1e-12);
    // Started a quarter turn off, the nearest point within [0, 1] is found.
    EXPECT_NEAR(valley_gap(ea, eb, 0.5, 0.9, 0.0, 1.0), 1.0, 1e-12);
    // With the nearest point outside the range allowed, the gap stays above.
    const double held = valley_gap(ea, eb, 0.2, 0.9, 0.5, 1.0);
    EXPECT_GT(held, 1.0 + 1e-3);
    EXPECT_LE(held, distance(ea.point(0.2), eb.point(0.9)));
    // Never more than the distance at the start, even outside the range.
    EXPECT_NEAR(valley_gap(ea, eb, 0.2, 3.0, 0.0, 1.0), distance(ea.point(0.2), eb.point(3.0)), 0.0);
}

}  // namespace
}  // namespace tavrilon::itest
