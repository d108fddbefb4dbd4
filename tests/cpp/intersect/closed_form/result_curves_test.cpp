// Builders of the curves surface intersections report: out-of-range data
// (non-finite, a zero normal, a hint along the normal, sizes the curve does
// not admit) gives nothing instead of failing, so that a solver can choose
// what it reports; in range, the curve sits where it was asked to.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "intersect/closed_form/result_curves.hpp"
#include "intersect_support.hpp"

namespace tavrilon::itest {
namespace {

constexpr double INF = std::numeric_limits<double>::infinity();
const double NaN = std::nan("");

TEST(ResultCurves, OutOfRangeDataGivesNothing) {
    const Point3D o = P(1, 2, 3);
    const Vector3D n = V(0, 0, 1);
    const Vector3D x = V(1, 0, 0);
    EXPECT_FALSE(result_curve::circle(o, V(0, 0, 0), 1.0));
    EXPECT_FALSE(result_curve::circle(P(INF, 0, 0), n, 1.0));
    EXPECT_FALSE(result_curve::circle(o, n, -1.0));
    EXPECT_FALSE(result_curve::circle(o, n, NaN));
    EXPECT_FALSE(result_curve::line(o, V(0, 0, 0)));
    EXPECT_FALSE(result_curve::line(P(0, NaN, 0), n));
    EXPECT_FALSE(result_curve::ellipse(o, n, n, 2.0, 1.0));  // hint along the normal
    EXPECT_FALSE(result_curve::ellipse(o, n, x, 1.0, 2.0));  // major below minor
    EXPECT_FALSE(result_curve::ellipse(o, n, x, 2.0, 0.0));
    EXPECT_FALSE(result_curve::parabola(o, n, x, 0.0));
    EXPECT_FALSE(result_curve::parabola(o, V(0, 0, 0), x, 1.0));
    EXPECT_FALSE(result_curve::hyperbola(o, n, x, 1.0, INF));
    EXPECT_FALSE(result_curve::hyperbola(o, n, V(0, 0, -2), 1.0, 1.0));
}

TEST(ResultCurves, CurvesSitWhereAsked) {
    const Point3D o = P(1, 2, 3);
    const Vector3D n = V(0, 0, 2);  // not unit: taken as a direction
    const auto c = result_curve::circle(o, n, 0.5);
    ASSERT_TRUE(c);
    EXPECT_EQ(c->center(), o);
    EXPECT_TRUE(near(c->normal(), V(0, 0, 1), 0.0));
    EXPECT_NEAR(distance(c->eval_point(1.0), o), 0.5, 1e-15);
    // A zero radius is a point circle, still a circle.
    EXPECT_TRUE(result_curve::circle(o, n, 0.0));
    const auto l = result_curve::line(o, V(0, 3, 4));
    ASSERT_TRUE(l);
    EXPECT_TRUE(near(l->eval_point(5.0), P(1, 5, 7), 1e-14));
    // The hint need not be square to the normal: its part in the plane is
    // the major axis.
    const auto e = result_curve::ellipse(o, n, V(1, 1, 5), 3.0, 1.0);
    ASSERT_TRUE(e);
    EXPECT_TRUE(near(e->eval_point(0.0), o + (3.0 / std::sqrt(2.0)) * V(1, 1, 0), 1e-14));
    const auto p = result_curve::parabola(o, n, V(0, 1, 1), 0.25);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->eval_point(0.0), o);
    const auto h = result_curve::hyperbola(o, n, V(-1, 0, 0), 2.0, 1.0);
    ASSERT_TRUE(h);
    EXPECT_TRUE(near(h->eval_point(0.0), P(-1, 2, 3), 1e-15));
}

}  // namespace
}  // namespace tavrilon::itest
