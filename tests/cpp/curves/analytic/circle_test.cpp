/*
 * Checks lines and circles, in space and in the plane, through extrema, evaluation, parameter
 * lookup and bounds. Hand-computed cases come first, then random points around a tilted circle go
 * to shared oracles that judge the extrema and derivatives independently. Expected projections are
 * pairs of curve parameter and distance.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <type_traits>
#include <vector>

#include "curve_extrema_oracle.hpp"
#include "curves/analytic/circle.hpp"
#include "curves/analytic/line.hpp"
#include "test_support.hpp"
#include "values/internal_failure.hpp"

namespace tavrilon {
namespace {

using namespace testing_support;

// Lines and circles report exactly their nearest point as extrema.
TEST(CurveExtrema, NearestPointOnly) {
    const Tolerance tol;
    const Line3D line = *Line3D::make({0, 0, 0}, {1, 0, 0});
    EXPECT_EQ(line.extrema({2, 3, 0}, tol), (std::vector<CurveProjection>{{2, 3}}));
    // A non-finite query has no foot: extrema gives an empty list, while project_point still
    // returns a value and marks it with a NaN distance.
    EXPECT_TRUE(line.extrema({kInf, 0, 0}, tol).empty());
    EXPECT_TRUE(std::isnan(line.project_point({kInf, 0, 0}, tol).distance));
    const Line2D line2 = *Line2D::make(0, 0, 0, 1);
    EXPECT_EQ(line2.extrema({3, 2}, tol), (std::vector<CurveProjection>{{2, 3}}));
    EXPECT_TRUE(line2.extrema({0, kNaN}, tol).empty());

    const Circle3D circle = *Circle3D::make({0, 0, 0}, {0, 0, 1}, 2);
    // Every point of the circle is equally near its centre, so one projection at parameter 0
    // stands for them.
    EXPECT_EQ(circle.extrema({0, 0, 0}, tol), (std::vector<CurveProjection>{{0, 2}}));
    const auto far = circle.extrema({-5, 0, 0}, tol);
    ASSERT_EQ(far.size(), 1u);
    EXPECT_DOUBLE_EQ(far[0].parameter, 3.141592653589793);
    EXPECT_EQ(far[0].distance, 3.0);
    EXPECT_TRUE(circle.extrema({kNaN, 0, 0}, tol).empty());
    const Circle2D circle2 = *Circle2D::make(1, 1, 1);
    EXPECT_EQ(circle2.extrema({1, 3}, tol).size(), 1u);
    EXPECT_TRUE(circle2.extrema({kInf, 0}, tol).empty());
}

// Circles in a parameter plane may carry their own axes, which every query uses.
TEST(Circle2DAxes, QueriesUseTheStoredAxes) {
    // The x axis is (0, 1), so parameter 0 is at 2 * (0, 1); (-3, 0) lies along the y axis, a
    // quarter turn on.
    const Circle2D c = Circle2D::with_axes({0, 0}, {0, 1}, {-1, 0}, 2);
    EXPECT_EQ(c.eval_point(0), (Point2D{0, 2}));
    EXPECT_NEAR(c.parameter_of({-3, 0}), 3.141592653589793 / 2, 1e-15);
    EXPECT_NE(c, *Circle2D::make(0, 0, 2));
    const Vector2D d = c.eval_derivative(0, 1);
    EXPECT_NEAR(d.x, -2, 1e-15);
    EXPECT_NEAR(d.y, 0, 1e-15);
}

TEST(Circle3DBounds, OneTurn) {
    EXPECT_EQ(Circle3D::bounds(), (Domain{0.0, 6.283185307179586}));
    EXPECT_EQ(Line3D::bounds().start, -kInf);
}

TEST(Circle3D, ExtremaAndDerivativesAgainstOracles) {
    Random rnd(16);
    for (double r : {1e-3, 1.0, 50.0}) {
        const Circle3D circle = *Circle3D::make({1, -2, 3}, {0.3, 0.5, -0.2}, r);
        for (int i = 0; i < 20; ++i) {
            const Point3D p = Point3D{1, -2, 3} + rnd.vector(2 * r);
            EXPECT_TRUE(extrema_are_sound(circle, p, 0.0, kTwoPi, 1e-9)) << r << ": " << p;
            // Derivatives grow with the radius, so the allowed difference does too.
            EXPECT_TRUE(derivatives_match_differences(circle, rnd.uniform(0, kTwoPi), 1e-6 * (1 + r)));
        }
    }
}

}  // namespace
}  // namespace tavrilon
