// Pairs of quadrics sharing an axis (two cylinders: parallel axes): the lines
// or rings they meet in lie on both surfaces, and the order the solver states
// holds; other configurations are not analytic.

#include <gtest/gtest.h>

#include <cmath>

#include "intersect/closed_form/coaxial_quadrics.hpp"
#include "surface_check.hpp"

namespace tavrilon::itest {
namespace {

TEST(CylinderCylinder, Kinds) {
    const Cylinder a = cylinder(P(0, 0, 0), V(0, 0, 1), 1.0);
    const auto touch = intersect(a, cylinder(P(2, 0, 5), V(0, 0, -1), 1.0), kTol);
    EXPECT_TRUE(near(as<isect::TangentLine>(touch).line.origin(), P(1, 0, 0), 1e-12));
    const Cylinder b = cylinder(P(1, 0, 5), V(0, 0, 1), 1.0);
    const auto two = intersect(a, b, kTol);
    const auto lines = as<isect::TwoLines>(two);
    EXPECT_TRUE(near(lines.first.origin(), P(0.5, std::sqrt(0.75), 0), 1e-12));
    EXPECT_TRUE(near(lines.second.origin(), P(0.5, -std::sqrt(0.75), 0), 1e-12));
    expect_result_on_both(two, a, b);
    EXPECT_EQ(kind_of(intersect(a, cylinder(P(0, 0, 0), V(0.1, 0, 1), 1.0), kTol)), "not_analytic");
    // Internal tangency, the small one receiving: on its far side.
    const auto inner = intersect(a, cylinder(P(2, 0, 0), V(0, 0, 1), 3.0), kTol);
    EXPECT_TRUE(near(as<isect::TangentLine>(inner).line.origin(), P(-1, 0, 0), 1e-12));
    EXPECT_EQ(kind_of(intersect(a, cylinder(P(0, 0, 3), V(0, 0, 1), 1.0 + 0.5 * kConf), kTol)), "coincident");
    EXPECT_EQ(kind_of(intersect(a, cylinder(P(0, 0, 3), V(0, 0, 1), 2.0), kTol)), "empty");
}

TEST(ConeCone, Kinds) {
    const Cone a = cone(P(0, 0, 0), V(0, 0, 1), 0.5, 0.0);
    EXPECT_EQ(kind_of(intersect(a, cone(P(0, 0, 0), V(0, 0, -1), -0.5, 0.0), kTol)), "coincident");
    EXPECT_EQ(kind_of(intersect(a, cone(P(0, 0, 0), V(0, 0, 1), 0.6, 0.0), kTol)), "apex_point");
    const Cone b = cone(P(0, 0, 4), V(0, 0, 1), 0.5, 0.0);
    const auto one = intersect(a, b, kTol);
    EXPECT_NEAR(as<isect::Circle>(one).circle.center().z, 2.0, 1e-12);
    expect_result_on_both(one, a, b);
    const Cone c = cone(P(0, 0, 4), V(0, 0, 1), 0.3, 0.0);
    const auto two = intersect(a, c, kTol);
    const auto circles = as<isect::TwoCircles>(two);
    EXPECT_LT(circles.first.center().z, circles.second.center().z);
    expect_result_on_both(two, a, c);
}

TEST(ConeCylinder, RingsEitherSideOfTheApex) {
    const Cone k = cone(P(0, 0, 1), V(0, 0, 1), kPi / 4, 1.0);  // apex at the origin
    const Cylinder c = cylinder(P(0, 0, 7), V(0, 0, 1), 2.0);
    const auto r = intersect(k, c, kTol);
    const auto two = as<isect::TwoCircles>(r);
    EXPECT_TRUE(near(two.first.center(), P(0, 0, -2), 1e-12));
    EXPECT_TRUE(near(two.second.center(), P(0, 0, 2), 1e-12));
    expect_result_on_both(r, k, c);
    EXPECT_EQ(kind_of(intersect(k, cylinder(P(0, 0, 7), V(0, 0, 1), 0.5 * kConf), kTol)), "apex_point");
}

TEST(SphereCylinder, Kinds) {
    const Sphere s = sphere(P(0, 0, 0), 2.0);
    EXPECT_NEAR(as<isect::Circle>(intersect(s, cylinder(P(0, 0, 5), V(0, 0, 1), 2.0), kTol)).circle.radius(), 2.0, 0.0);
    const Cylinder c = cylinder(P(0, 0, 5), V(0, 0, 1), 1.0);
    const auto r = intersect(s, c, kTol);
    const auto two = as<isect::TwoCircles>(r);
    EXPECT_TRUE(near(two.first.center(), P(0, 0, std::sqrt(3.0)), 1e-12));
    EXPECT_TRUE(near(two.second.center(), P(0, 0, -std::sqrt(3.0)), 1e-12));
    expect_result_on_both(r, s, c);
    EXPECT_EQ(kind_of(intersect(s, cylinder(P(0.1, 0, 5), V(0, 0, 1), 1.0), kTol)), "not_analytic");
}

TEST(SphereCone, Kinds) {
    const Cone k = cone(P(0, 0, 0), V(0, 0, 1), kPi / 4, 0.0);
    // Centre on the axis at height 4: tangent when the radius is 4·sin 45°.
    const auto t = intersect(sphere(P(0, 0, 4), 4.0 * std::sin(kPi / 4)), k, kTol);
    EXPECT_EQ(kind_of(t), "tangent_circle");
    expect_result_on_both(t, sphere(P(0, 0, 4), 4.0 * std::sin(kPi / 4)), k, 1e-6);
    const Sphere s = sphere(P(0, 0, 4), 3.5);
    const auto r = intersect(s, k, kTol);
    const auto two = as<isect::TwoCircles>(r);
    EXPECT_GT(two.first.center().z, two.second.center().z);
    expect_result_on_both(r, s, k);
    EXPECT_EQ(kind_of(intersect(sphere(P(0, 0, 4), 2.0), k, kTol)), "empty");
}

TEST(SphereSphere, Kinds) {
    const Sphere a = sphere(P(0, 0, 0), 1.0);
    EXPECT_TRUE(near(as<isect::TangentPoint>(intersect(a, sphere(P(2, 0, 0), 1.0), kTol)).point, P(1, 0, 0), 1e-12));
    const Sphere b = sphere(P(0, 1, 0), 1.0);
    const auto r = intersect(a, b, kTol);
    const Circle3D c = as<isect::Circle>(r).circle;
    EXPECT_NEAR(c.radius(), std::sqrt(3.0) / 2, 1e-12);
    EXPECT_TRUE(near(c.normal(), V(0, 1, 0), 1e-15));
    expect_result_on_both(r, a, b);
    EXPECT_EQ(kind_of(intersect(a, sphere(P(0, 0, 0), 1.0), kTol)), "coincident");
    EXPECT_EQ(kind_of(intersect(a, sphere(P(0, 0, 0), 2.0), kTol)), "empty");
}

}  // namespace
}  // namespace tavrilon::itest
