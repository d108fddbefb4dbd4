/*
 * Checks closed-form intersections of coaxial surfaces, first the quadric pairs and then a torus
 * against a plane, sphere, cylinder, cone or second torus. Each test builds surfaces whose section
 * through the common axis can be solved by hand, calls the solver, and compares the kind of
 * result, its radii and heights, and the order of its rings with that solution. Where a result has
 * extent, it is usually also checked against both input surfaces, so a ring with a plausible
 * radius in the wrong place still fails. Slightly shifted or tilted inputs mark where the closed
 * form stops and the solver must answer not_analytic.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "intersect/closed_form/coaxial_quadrics.hpp"
#include "intersect/closed_form/torus_surface.hpp"
#include "surface_check.hpp"

namespace tavrilon::itest {
namespace {

TEST(CylinderCylinder, Kinds) {
    const Cylinder a = cylinder(P(0, 0, 0), V(0, 0, 1), 1.0);
    // The axes are 2 apart, the sum of the radii, so the cylinders touch along x = 1. The second
    // one points the other way and starts at z = 5, yet the line's origin is expected at z = 0,
    // level with the receiver's.
    const auto touch = intersect(a, cylinder(P(2, 0, 5), V(0, 0, -1), 1.0), kTol);
    EXPECT_TRUE(near(as<isect::TangentLine>(touch).line.origin(), P(1, 0, 0), 1e-12));
    const Cylinder b = cylinder(P(1, 0, 5), V(0, 0, 1), 1.0);
    const auto two = intersect(a, b, kTol);
    const auto lines = as<isect::TwoLines>(two);
    // Axes 1 apart with equal radii 1 meet at x = 1/2, y = ±sqrt(1 - 1/4). The line with positive
    // y comes first.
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
    // Reversing the axis and negating the half-angle describes the same set of points, so the
    // comparison must not depend on how the cone is written.
    EXPECT_EQ(kind_of(intersect(a, cone(P(0, 0, 0), V(0, 0, -1), -0.5, 0.0), kTol)), "coincident");
    EXPECT_EQ(kind_of(intersect(a, cone(P(0, 0, 0), V(0, 0, 1), 0.6, 0.0), kTol)), "apex_point");
    const Cone b = cone(P(0, 0, 4), V(0, 0, 1), 0.5, 0.0);
    const auto one = intersect(a, b, kTol);
    // With equal openings, |z| = |z - 4| has the single solution z = 2, hence one circle and not
    // two.
    EXPECT_NEAR(as<isect::Circle>(one).circle.center().z, 2.0, 1e-12);
    expect_result_on_both(one, a, b);
    const Cone c = cone(P(0, 0, 4), V(0, 0, 1), 0.3, 0.0);
    const auto two = intersect(a, c, kTol);
    const auto circles = as<isect::TwoCircles>(two);
    // The radii agree where |z|·tan 0.5 = |z - 4|·tan 0.3, which gives z ≈ -5.22 and z ≈ 1.45. The
    // lower ring comes first.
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
    // A cylinder thinner than the tolerance would give two rings closer to the apex than can be
    // told apart, so they collapse into one point.
    EXPECT_EQ(kind_of(intersect(k, cylinder(P(0, 0, 7), V(0, 0, 1), 0.5 * kConf), kTol)), "apex_point");
}

TEST(SphereCylinder, Kinds) {
    const Sphere s = sphere(P(0, 0, 0), 2.0);
    // Equal radii make the cylinder touch the sphere along its equator. The kind expected is a
    // plain circle, and its radius must be exactly 2, as the allowed error is 0.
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
    // On the cone the radius equals the height, so z² + (z - 4)² = 3.5² gives z ≈ 3.46 and z ≈
    // 0.54. The higher ring comes first here, unlike in the cone pair above.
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
    // The circle's normal points from the receiver's centre to the other centre.
    EXPECT_TRUE(near(c.normal(), V(0, 1, 0), 1e-15));
    expect_result_on_both(r, a, b);
    EXPECT_EQ(kind_of(intersect(a, sphere(P(0, 0, 0), 1.0), kTol)), "coincident");
    EXPECT_EQ(kind_of(intersect(a, sphere(P(0, 0, 0), 2.0), kTol)), "empty");
}

TEST(TorusPlane, Kinds) {
    const Torus t = torus(P(0, 0, 0), V(0, 0, 1), 3.0, 1.0);
    const auto mid = as<isect::TwoCircles>(intersect(t, plane(P(5, 5, 0), V(0, 0, 1)), kTol));
    // The plane through the centre cuts the tube at 3 + 1 and 3 - 1, and the outer circle is
    // listed first. The plane's own origin at (5, 5, 0) has no influence.
    EXPECT_NEAR(mid.first.radius(), 4.0, 1e-12);
    EXPECT_NEAR(mid.second.radius(), 2.0, 1e-12);
    EXPECT_NEAR(as<isect::TangentCircle>(intersect(t, plane(P(0, 0, 1), V(0, 0, 1)), kTol)).circle.radius(), 3.0, 0.0);
    EXPECT_EQ(kind_of(intersect(t, plane(P(0, 0, 1.5), V(0, 0, 1)), kTol)), "empty");
    // Containing the axis: meridian circles, the one on the side of n × a first.
    const Plane meridian = plane(P(0, 0, 0), V(0, 1, 0));
    const auto m = intersect(t, meridian, kTol);
    const auto mc = as<isect::TwoCircles>(m);
    EXPECT_TRUE(near(mc.first.center(), P(3, 0, 0), 1e-12));  // y × z = x
    EXPECT_TRUE(near(mc.second.center(), P(-3, 0, 0), 1e-12));
    expect_result_on_both(m, t, meridian);
    // A plane parallel to the axis but 0.5 away from it cuts the torus in a curve that is not made
    // of circles.
    EXPECT_EQ(kind_of(intersect(t, plane(P(0, 0.5, 0), V(0, 1, 0)), kTol)), "not_analytic");
    // A spindle torus cut through its centre: the outer circle only.
    const auto spindle = intersect(torus(P(0, 0, 0), V(0, 0, 1), 1.0, 2.0), plane(P(0, 0, 0), V(0, 0, 1)), kTol);
    EXPECT_NEAR(as<isect::Circle>(spindle).circle.radius(), 3.0, 1e-12);
    // The same meridian plane is refused once the tube radius drops below the tolerance, because
    // its circles would be smaller than a confusion distance.
    EXPECT_EQ(kind_of(intersect(torus(P(0, 0, 0), V(0, 0, 1), 3.0, 0.5 * kConf), meridian, kTol)), "not_analytic");
}

TEST(TorusPlane, VillarceauCircles) {
    const Torus t = torus(P(1, 2, 3), V(0, 0, 1), 3.0, 1.0);
    const double s = 1.0 / 3.0;
    // The normal leans from the axis by an angle whose sine is 1/3, the minor radius over the
    // major. Such a plane through the centre touches the tube on two sides and cuts two circles of
    // the major radius, their centres one minor radius from the torus centre. A sine of 0.4 breaks
    // that relation, so the last case is not analytic.
    const Plane pl = plane(P(1, 2, 3), V(0, s, std::sqrt(1 - s * s)));
    const auto r = intersect(t, pl, kTol);
    const auto two = as<isect::TwoCircles>(r);
    EXPECT_NEAR(two.first.radius(), 3.0, 0.0);
    EXPECT_NEAR(distance(two.first.center(), P(1, 2, 3)), 1.0, 1e-12);
    expect_result_on_both(r, t, pl, 1e-9);
    EXPECT_EQ(kind_of(intersect(t, plane(P(1, 2, 3), V(0, 0.4, std::sqrt(1 - 0.16))), kTol)), "not_analytic");
}

TEST(TorusSphere, Kinds) {
    const Torus t = torus(P(0, 0, 0), V(0, 0, 1), 3.0, 1.0);
    const Sphere s = sphere(P(0, 0, 0), 3.0);
    const auto r = intersect(t, s, kTol);
    const auto two = as<isect::TwoCircles>(r);
    EXPECT_LT(two.first.center().z, two.second.center().z);
    // Subtracting (ρ - 3)² + z² = 1 from ρ² + z² = 9 leaves 6ρ = 17, so ρ = 3 - 1/6 and z ≈
    // ±0.986.
    EXPECT_NEAR(two.first.radius(), 3.0 - 1.0 / 6.0, 1e-12);
    EXPECT_NEAR(two.first.center().z, -two.second.center().z, 1e-12);
    expect_result_on_both(r, t, s);
    EXPECT_EQ(kind_of(intersect(t, sphere(P(0.1, 0, 0), 3.0), kTol)), "not_analytic");
    EXPECT_EQ(kind_of(intersect(t, sphere(P(0, 0, 0), 4.0), kTol)), "tangent_circle");
}

TEST(TorusCylinder, Kinds) {
    const Torus t = torus(P(0, 0, 0), V(0, 0, 1), 3.0, 1.0);
    const auto tc = as<isect::TangentCircle>(intersect(t, cylinder(P(0, 0, 5), V(0, 0, 1), 4.0), kTol)).circle;
    EXPECT_NEAR(tc.radius(), 4.0, 0.0);
    EXPECT_TRUE(near(tc.center(), P(0, 0, 0), 0.0));
    const Cylinder c = cylinder(P(0, 0, 5), V(0, 0, -1), 3.0);
    const auto r = intersect(t, c, kTol);
    const auto two = as<isect::TwoCircles>(r);
    // The cylinder runs through the middle of the tube and meets it at z = ±1. Its axis points
    // down, yet the ring at +1 still comes first, so the cylinder's direction does not set the
    // order.
    EXPECT_TRUE(near(two.first.center(), P(0, 0, 1), 1e-12));
    EXPECT_TRUE(near(two.second.center(), P(0, 0, -1), 1e-12));
    expect_result_on_both(r, t, c);
}

TEST(TorusCone, RingsAt75Degrees) {
    const Torus t = torus(P(0, 0, 0), V(0, 0, 1), 3.0, 1.0);
    const Cone k = Cone::from_frame(Frame3D::world(), 75.0 * kPi / 180.0, 0.0).value();
    const auto r = intersect(t, k, kTol);
    const auto rings = as<isect::Rings>(r).rings;
    // The loop below indexes four rings, so a wrong count has to stop the test here.
    ASSERT_EQ(rings.size(), 4u);
    // The generator passes 3·cos 75° ≈ 0.776 from the tube centre, within the minor radius 1, and
    // enters and leaves the tube at heights 0.587 and 0.913. The other nappe mirrors both, and the
    // rings are sorted by rising height. At 45° the distance is 3·cos 45° ≈ 2.12, so that cone
    // misses.
    const double expected[] = {-0.913, -0.587, 0.587, 0.913};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_NEAR(rings[i].circle.center().z, expected[i], 1e-3);
        EXPECT_FALSE(rings[i].tangent);
    }
    expect_result_on_both(r, t, k);
    EXPECT_EQ(kind_of(intersect(t, Cone::from_frame(Frame3D::world(), kPi / 4, 0.0).value(), kTol)), "empty");
}

TEST(TorusCone, TangentRing) {
    // A cone through the origin touching the tube: the generator's distance
    // from the tube centre (3, 0) equals the minor radius 1.
    const Torus t = torus(P(0, 0, 0), V(0, 0, 1), 3.0, 1.0);
    // This makes cos alpha = 1/3, and so the distance 3·cos alpha = 1. Each nappe touches the tube
    // once, which gives two rings, both flagged tangent.
    const double alpha = kPi / 2 - std::asin(1.0 / 3.0);
    const auto r = intersect(t, Cone::from_frame(Frame3D::world(), alpha, 0.0).value(), kTol);
    const auto rings = as<isect::Rings>(r).rings;
    ASSERT_EQ(rings.size(), 2u);
    EXPECT_TRUE(rings[0].tangent);
    EXPECT_TRUE(rings[1].tangent);
}

TEST(TorusTorus, Kinds) {
    const Torus t = torus(P(0, 0, 0), V(0, 0, 1), 3.0, 1.0);
    EXPECT_EQ(kind_of(intersect(t, torus(P(0, 0, 0.5 * kConf), V(0, 0, -1), 3.0, 1.0), kTol)), "coincident");
    const Torus u = torus(P(0, 0, 1), V(0, 0, 1), 3.0, 1.0);
    const auto r = intersect(t, u, kTol);
    const auto two = as<isect::TwoCircles>(r);
    // Two equal tubes shifted by 1 along the axis meet halfway, at z = 0.5, where ρ = 3 ± sqrt(1 -
    // 1/4). The outer ring comes first.
    EXPECT_NEAR(two.first.radius(), 3 + std::sqrt(3.0) / 2, 1e-12);
    EXPECT_NEAR(two.second.radius(), 3 - std::sqrt(3.0) / 2, 1e-12);
    EXPECT_NEAR(two.first.center().z, 0.5, 1e-12);
    expect_result_on_both(r, t, u);
    const Torus w = torus(P(0, 0, 0.5), V(0, 0, 1), 4.0, 1.5);
    const auto rw = intersect(t, w, kTol);
    // The tube centres (3, 0) and (4, 0.5) are about 1.118 apart, between 1.5 - 1 and 1.5 + 1, so
    // the tubes cross. Neither kind nor order is fixed here, only that the result lies on both.
    expect_result_on_both(rw, t, w, 1e-9);
    EXPECT_EQ(kind_of(intersect(t, torus(P(0.2, 0, 0), V(0, 0, 1), 3.0, 1.0), kTol)), "not_analytic");
}

}  // namespace
}  // namespace tavrilon::itest
