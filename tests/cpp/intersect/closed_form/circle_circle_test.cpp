// Two circles in space: coplanar ones meet in closed form (crossing, touching,
// coincident or apart), tiny ones keep their gaps, and exchanging them swaps
// the points.

#include <gtest/gtest.h>

#include <cmath>

#include "intersect/closed_form/circle_circle.hpp"
#include "intersect_support.hpp"

namespace tavrilon::itest {
namespace {

TEST(CircleCircle, FiveKinds) {
    const Circle3D a = circle(P(0, 0, 0), V(0, 0, 1), 1.0);
    EXPECT_EQ(kind_of(intersect(a, circle(P(0, 0, 0), V(0, 1, 0), 1.0), kTol)), "not_analytic");
    EXPECT_EQ(kind_of(intersect(a, circle(P(0, 0, 1), V(0, 0, 1), 1.0), kTol)), "empty");
    EXPECT_EQ(kind_of(intersect(a, circle(P(0, 0, 0), V(0, 0, -1), 1.0), kTol)), "coincident");
    EXPECT_EQ(kind_of(intersect(a, circle(P(0, 0, 0), V(0, 0, 1), 2.0), kTol)), "empty");
    const auto two = as<intersection::Points<Point3D>>(intersect(a, circle(P(1, 0, 0), V(0, 0, 1), 1.0), kTol));
    EXPECT_TRUE(near(two.first, P(0.5, std::sqrt(0.75), 0), 1e-12));
    EXPECT_TRUE(near(two.second, P(0.5, -std::sqrt(0.75), 0), 1e-12));
}

// Circles far below 1: their squares would sink below the normal range, where a
// real gap between the centres reads as 0 and two crossing circles as one.
TEST(CircleCircle, TinyCirclesKeepTheirGaps) {
    const Tolerance exact{0.0, 1e-12, 1e-9};
    const Circle3D a = circle(P(0, 0, 0), V(0, 0, 1), 1e-200);
    const auto two = as<intersection::Points<Point3D>>(
        intersect(a, circle(P(1e-200, 0, 0), V(0, 0, 1), 1e-200), exact));
    EXPECT_TRUE(near(two.first, P(0.5e-200, std::sqrt(0.75) * 1e-200, 0), 1e-214));
    EXPECT_TRUE(near(two.second, P(0.5e-200, -std::sqrt(0.75) * 1e-200, 0), 1e-214));
    EXPECT_EQ(kind_of(intersect(a, circle(P(0, 0, 0), V(0, 0, 1), 2e-200), exact)), "empty");
    EXPECT_EQ(kind_of(intersect(a, circle(P(0, 0, 0), V(0, 0, -1), 1e-200), exact)), "coincident");
}

TEST(CircleCircle, TangencyBand) {
    const Circle3D a = circle(P(0, 0, 0), V(0, 0, 1), 1.0);
    for (double extra : {0.0, 0.5 * kConf}) {
        const auto t = as<intersection::Tangent<Point3D>>(
            intersect(a, circle(P(2 + extra, 0, 0), V(0, 0, 1), 1.0), kTol));
        EXPECT_TRUE(near(t.hit, P(1 + extra / 2, 0, 0), 1e-12));
    }
    EXPECT_EQ(kind_of(intersect(a, circle(P(2 + 2 * kConf, 0, 0), V(0, 0, 1), 1.0), kTol)), "empty");
    // Touching from inside.
    const auto inside = as<intersection::Tangent<Point3D>>(
        intersect(circle(P(0, 0, 0), V(0, 0, 1), 2.0), circle(P(1, 0, 0), V(0, 0, 1), 1.0), kTol));
    EXPECT_TRUE(near(inside.hit, P(2, 0, 0), 1e-12));
    // A circle of radius 0 on another circle.
    const auto point = as<intersection::Tangent<Point3D>>(intersect(a, circle(P(0, 1, 0), V(0, 0, 1), 0.0), kTol));
    EXPECT_TRUE(near(point.hit, P(0, 1, 0), 1e-12));
}

TEST(CircleCircle, ExchangeSwapsThePoints) {
    const Circle3D a = circle(P(0, 0, 0), V(0, 0, 1), 1.0);
    const Circle3D b = circle(P(1, 0.5, 0), V(0, 0, 1), 1.2);
    const auto ab = as<intersection::Points<Point3D>>(intersect(a, b, kTol));
    const auto ba = as<intersection::Points<Point3D>>(intersect(b, a, kTol));
    EXPECT_TRUE(near(ab.first, ba.second, 1e-12));
    EXPECT_TRUE(near(ab.second, ba.first, 1e-12));
    for (const Point3D p : {ab.first, ab.second}) {
        EXPECT_TRUE(a.contains(p, kTol));
        EXPECT_TRUE(b.contains(p, kTol));
    }
    // The first point is on the left of the centre line, seen from +z.
    EXPECT_GT(cross(b.center() - a.center(), ab.first - a.center()).z, 0.0);
}

}  // namespace
}  // namespace tavrilon::itest
