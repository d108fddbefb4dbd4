// Torus with plane, sphere, cylinder, cone and torus where the pair is
// symmetric about the torus axis (and the bitangent planes through the
// centre): every curve lies on both surfaces; anything else is not analytic.

#include <gtest/gtest.h>

#include <cmath>

#include "intersect/closed_form/torus_surface.hpp"
#include "surface_check.hpp"

namespace tavrilon::itest {
namespace {

// Intersects a torus with a second surface and checks which kind of result comes back, then its
// radii, centres and order. The expected numbers follow from one picture: in a half-plane bounded
// by the torus axis the torus is a circle of the minor radius about (major, 0), and a partner
// symmetric about the same axis is a line or a circle there. Each point where the two meet sweeps
// out one circle in space, and a touching point gives a tangent one. Partners off the axis are
// expected to come back as "not_analytic", except for planes that hold the axis or touch the tube
// twice.
TEST(TorusPlane, Kinds) {
    const Torus t = torus(P(0, 0, 0), V(0, 0, 1), 3.0, 1.0);
    // The plane is given by a point off the axis, which must not shift the circles: z = 0 cuts the
    // tube at 3 + 1 = 4 and 3 - 1 = 2, the outer one first.
    const auto mid = as<intersection::TwoCircles>(intersect(t, plane(P(5, 5, 0), V(0, 0, 1)), kTol));
    EXPECT_NEAR(mid.first.radius(), 4.0, 1e-12);
    EXPECT_NEAR(mid.second.radius(), 2.0, 1e-12);
    // At z = 1, the minor radius, the plane rests on top of the tube along the circle of the major
    // radius. The zero tolerance asks for exactly 3.
    EXPECT_NEAR(as<intersection::TangentCircle>(intersect(t, plane(P(0, 0, 1), V(0, 0, 1)), kTol)).circle.radius(), 3.0,
                0.0);
    EXPECT_EQ(kind_of(intersect(t, plane(P(0, 0, 1.5), V(0, 0, 1)), kTol)), "empty");
    // Containing the axis: meridian circles, the one on the side of n × a first.
    const Plane meridian = plane(P(0, 0, 0), V(0, 1, 0));
    const auto m = intersect(t, meridian, kTol);
    const auto mc = as<intersection::TwoCircles>(m);
    EXPECT_TRUE(near(mc.first.center(), P(3, 0, 0), 1e-12));  // y × z = x
    EXPECT_TRUE(near(mc.second.center(), P(-3, 0, 0), 1e-12));
    expect_result_on_both(m, t, meridian);
    // Parallel to the axis but 0.5 beside it, the plane cuts no circles out of the torus.
    EXPECT_EQ(kind_of(intersect(t, plane(P(0, 0.5, 0), V(0, 1, 0)), kTol)), "not_analytic");
    // A spindle torus cut through its centre: the outer circle only.
    const auto spindle = intersect(torus(P(0, 0, 0), V(0, 0, 1), 1.0, 2.0), plane(P(0, 0, 0), V(0, 0, 1)), kTol);
    EXPECT_NEAR(as<intersection::Circle>(spindle).circle.radius(), 3.0, 1e-12);
    // A tube radius of half the confusion is turned down, even for the meridian plane that gave
    // two circles above.
    EXPECT_EQ(kind_of(intersect(torus(P(0, 0, 0), V(0, 0, 1), 3.0, 0.5 * kConf), meridian, kTol)), "not_analytic");
}

TEST(TorusPlane, VillarceauCircles) {
    const Torus t = torus(P(1, 2, 3), V(0, 0, 1), 3.0, 1.0);
    // A plane through the centre touches the tube twice when the sine of its tilt is minor /
    // major, here 1/3. The normal (0, s, sqrt(1 - s²)) has unit length and exactly that tilt.
    const double s = 1.0 / 3.0;
    const Plane pl = plane(P(1, 2, 3), V(0, s, std::sqrt(1 - s * s)));
    const auto r = intersect(t, pl, kTol);
    const auto two = as<intersection::TwoCircles>(r);
    // Both circles have the major radius, and their centres lie the minor radius away from the
    // torus centre.
    EXPECT_NEAR(two.first.radius(), 3.0, 0.0);
    EXPECT_NEAR(distance(two.first.center(), P(1, 2, 3)), 1.0, 1e-12);
    expect_result_on_both(r, t, pl, 1e-9);
    // Still through the centre, but with a tilt of sine 0.4 instead of 1/3 the plane is no longer
    // bitangent.
    EXPECT_EQ(kind_of(intersect(t, plane(P(1, 2, 3), V(0, 0.4, std::sqrt(1 - 0.16))), kTol)), "not_analytic");
}

TEST(TorusSphere, Kinds) {
    const Torus t = torus(P(0, 0, 0), V(0, 0, 1), 3.0, 1.0);
    const Sphere s = sphere(P(0, 0, 0), 3.0);
    const auto r = intersect(t, s, kTol);
    const auto two = as<intersection::TwoCircles>(r);
    EXPECT_LT(two.first.center().z, two.second.center().z);
    // Subtracting (ρ - 3)² + z² = 1 from ρ² + z² = 9 gives 6ρ = 17, so ρ = 3 - 1/6. The two
    // circles mirror each other in z, the lower one first.
    EXPECT_NEAR(two.first.radius(), 3.0 - 1.0 / 6.0, 1e-12);
    EXPECT_NEAR(two.first.center().z, -two.second.center().z, 1e-12);
    expect_result_on_both(r, t, s);
    EXPECT_EQ(kind_of(intersect(t, sphere(P(0.1, 0, 0), 3.0), kTol)), "not_analytic");
    // Radius 4 = 3 + 1 reaches just to the outer equator, so the sphere touches the torus there
    // from outside.
    EXPECT_EQ(kind_of(intersect(t, sphere(P(0, 0, 0), 4.0), kTol)), "tangent_circle");
}

TEST(TorusCylinder, Kinds) {
    const Torus t = torus(P(0, 0, 0), V(0, 0, 1), 3.0, 1.0);
    const auto tc = as<intersection::TangentCircle>(intersect(t, cylinder(P(0, 0, 5), V(0, 0, 1), 4.0), kTol)).circle;
    EXPECT_NEAR(tc.radius(), 4.0, 0.0);
    // The circle sits at the torus centre, not at the cylinder's origin at z = 5.
    EXPECT_TRUE(near(tc.center(), P(0, 0, 0), 0.0));
    // Radius 3 runs through the middle of the tube and meets it at its top and bottom, z = ±1.
    // With this downward axis the upper circle comes first.
    const Cylinder c = cylinder(P(0, 0, 5), V(0, 0, -1), 3.0);
    const auto r = intersect(t, c, kTol);
    const auto two = as<intersection::TwoCircles>(r);
    EXPECT_TRUE(near(two.first.center(), P(0, 0, 1), 1e-12));
    EXPECT_TRUE(near(two.second.center(), P(0, 0, -1), 1e-12));
    expect_result_on_both(r, t, c);
}

TEST(TorusCone, RingsAt75Degrees) {
    const Torus t = torus(P(0, 0, 0), V(0, 0, 1), 3.0, 1.0);
    // The apex is at the origin. The generator passes 3·cos 75° = 0.776 from the tube centre, less
    // than 1, so each half of the double cone cuts two rings, listed by rising z.
    const Cone k = Cone::from_frame(Frame3D::world(), 75.0 * kPi / 180.0, 0.0).value();
    const auto r = intersect(t, k, kTol);
    const auto rings = as<intersection::Rings>(r).rings;
    ASSERT_EQ(rings.size(), 4u);
    const double expected[] = {-0.913, -0.587, 0.587, 0.913};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_NEAR(rings[i].circle.center().z, expected[i], 1e-3);
        EXPECT_FALSE(rings[i].tangent);
    }
    expect_result_on_both(r, t, k);
    // At 45 degrees the generator passes 3·sin 45° = 2.12 from the tube centre, farther than the
    // minor radius.
    EXPECT_EQ(kind_of(intersect(t, Cone::from_frame(Frame3D::world(), kPi / 4, 0.0).value(), kTol)), "empty");
}

TEST(TorusCone, TangentRing) {
    // A cone through the origin touching the tube: the generator's distance
    // from the tube centre (3, 0) equals the minor radius 1.
    const Torus t = torus(P(0, 0, 0), V(0, 0, 1), 3.0, 1.0);
    // About 70.5 degrees, which leaves the generator asin(1/3) above the equator, so its distance
    // from the tube centre is 3 · 1/3 = 1. Each half of the cone touches once, hence two rings.
    const double alpha = kPi / 2 - std::asin(1.0 / 3.0);
    const auto r = intersect(t, Cone::from_frame(Frame3D::world(), alpha, 0.0).value(), kTol);
    const auto rings = as<intersection::Rings>(r).rings;
    ASSERT_EQ(rings.size(), 2u);
    EXPECT_TRUE(rings[0].tangent);
    EXPECT_TRUE(rings[1].tangent);
}

TEST(TorusTorus, Kinds) {
    const Torus t = torus(P(0, 0, 0), V(0, 0, 1), 3.0, 1.0);
    // Neither an offset within the confusion nor a reversed axis makes it a different torus.
    EXPECT_EQ(kind_of(intersect(t, torus(P(0, 0, 0.5 * kConf), V(0, 0, -1), 3.0, 1.0), kTol)), "coincident");
    const Torus u = torus(P(0, 0, 1), V(0, 0, 1), 3.0, 1.0);
    const auto r = intersect(t, u, kTol);
    const auto two = as<intersection::TwoCircles>(r);
    // The tube centres (3, 0) and (3, 1) are 1 apart with both radii 1, so the tubes cross halfway
    // up at z = 0.5, sqrt(1 - 0.25) to either side of ρ = 3.
    EXPECT_NEAR(two.first.radius(), 3 + std::sqrt(3.0) / 2, 1e-12);
    EXPECT_NEAR(two.second.radius(), 3 - std::sqrt(3.0) / 2, 1e-12);
    EXPECT_NEAR(two.first.center().z, 0.5, 1e-12);
    expect_result_on_both(r, t, u);
    // Unequal tubes: the centres are sqrt(1.25) = 1.118 apart, between 1.5 - 1 and 1.5 + 1, so
    // they cross.
    const Torus w = torus(P(0, 0, 0.5), V(0, 0, 1), 4.0, 1.5);
    const auto rw = intersect(t, w, kTol);
    expect_result_on_both(rw, t, w, 1e-9);
    EXPECT_EQ(kind_of(intersect(t, torus(P(0.2, 0, 0), V(0, 0, 1), 3.0, 1.0), kTol)), "not_analytic");
}

TEST(TorusTorus, OneRingTangentRingAndEmpty) {
    const Torus t = torus(P(0, 0, 0), V(0, 0, 1), 3.0, 1.0);
    // Equal major radii, tubes touching one above the other.
    const auto touch = as<intersection::TangentCircle>(intersect(t, torus(P(0, 0, 2), V(0, 0, 1), 3.0, 1.0), kTol));
    EXPECT_NEAR(touch.circle.center().z, 1.0, 1e-9);
    EXPECT_NEAR(touch.circle.radius(), 3.0, 1e-9);
    EXPECT_EQ(kind_of(intersect(t, torus(P(0, 0, 3), V(0, 0, 1), 3.0, 1.0), kTol)), "empty");
    // Here the thinner tube lies wholly inside the other: the centres coincide and 0.5 < 1.
    EXPECT_EQ(kind_of(intersect(t, torus(P(0, 0, 0), V(0, 0, 1), 3.0, 0.5), kTol)), "empty");
    // Different major radii, tubes side by side touching on the equator.
    const auto side = intersect(t, torus(P(0, 0, 0), V(0, 0, 1), 5.0, 1.0), kTol);
    EXPECT_EQ(kind_of(side), "tangent_circle");
}

TEST(OutOfRangeGeometry, FarApexTorusConeIsNotAnalytic) {
    // The apex would lie about 1e300 / 1e-11 = 1e311 from the origin, beyond the largest double.
    const Cone far = cone(P(0, 0, 0), V(0, 0, 1), 1e-11, 1e300);
    EXPECT_EQ(kind_of(intersect(torus(P(0, 0, 0), V(0, 0, 1), 3, 1), far, kTol)), "not_analytic");
}

}  // namespace
}  // namespace tavrilon::itest
