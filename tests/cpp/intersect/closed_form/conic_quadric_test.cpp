// Conics with a sphere, cylinder or cone: lying on the surface, tangency,
// both nappes of the cone, the hyperbola's other branch.

#include <gtest/gtest.h>

#include <cmath>

#include "conic_surface_hits.hpp"
#include "intersect/closed_form/conic_surface.hpp"
#include "intersect_support.hpp"

namespace tavrilon::itest {
namespace {

TEST(ConicQuadric, CurvesLyingOnTheSurface) {
    const Sphere s = sphere(P(1, 1, 1), 2.0);
    const Circle3D small = circle(P(1, 1, 2), V(0, 0, 1), std::sqrt(3.0));
    EXPECT_EQ(as<intersection::Circle>(intersect(small, s, kTol)).circle, small);
    EXPECT_EQ(kind_of(intersect(circle(P(1, 1, 3), V(1, 2, 3), 0.0), s, kTol)), "circle");
    const Cylinder cy = cylinder(P(0, 0, 0), V(0, 0, 1), 2.0);
    EXPECT_EQ(kind_of(intersect(circle(P(0, 0, 7), V(0, 0, 1), 2.0), cy, kTol)), "circle");
    const Cone k = cone(P(0, 0, 0), V(0, 0, 1), 0.5, 1.0);
    EXPECT_EQ(kind_of(intersect(circle(P(0, 0, 2), V(0, 0, 1), 1.0 + 2.0 * std::tan(0.5)), k, kTol)), "circle");
}

TEST(ConicQuadric, EqualRadiiEllipseSolvedAsCircle) {
    const Sphere s = sphere(P(0, 0, 0), 2.0);
    const Circle3D c = circle(P(1, 0, 0.5), V(0.2, 0.1, 1), 1.5);
    const Ellipse3D e = Ellipse3D::from_frame(c.frame(), 1.5, 1.5).value();
    const auto& hc = hits_of(intersect(c, s, kTol));
    const auto& he = hits_of(intersect(e, s, kTol));
    ASSERT_EQ(hc.size(), 2u);
    ASSERT_EQ(he.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) EXPECT_EQ(hc[i], he[i]);
}

TEST(ConicQuadric, TangentCircleOnSphere) {
    const Sphere s = sphere(P(0, 0, 0), 2.0);
    // From outside and from inside, touching at (2, 0, 0).
    for (double cx : {3.0, 1.0}) {
        const auto& h = hits_of(intersect(circle(P(cx, 0, 0), V(0, 0, 1), 1.0), s, kTol));
        ASSERT_EQ(h.size(), 1u) << cx;
        EXPECT_EQ(h[0].multiplicity, 2u);
        EXPECT_TRUE(near(h[0].point, P(2, 0, 0), 1e-6));
    }
}

TEST(ConicQuadric, LargeSphereBandSeesSmallVariation) {
    // Its distance to the sphere varies by ±1e-4 around zero: two crossings.
    const double h = std::sqrt(1000.0 * 1000.0 - 1.01);
    const Circle3D c = circle(P(0.1, 0, h), V(0, 0, 1), 1.0);
    const auto& hits = hits_of(intersect(c, sphere(P(0, 0, 0), 1000.0), kTol));
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_NEAR(hits[0].parameter, kPi / 2, 1e-6);
    EXPECT_NEAR(hits[1].parameter, 3 * kPi / 2, 1e-6);
}

TEST(ConicQuadric, ConeHitsOnBothNappes) {
    const Cone k = cone(P(0, 0, 0), V(0, 0, 1), 0.5, 0.0);
    // A circle in a plane containing the axis, wide enough to cross both nappes.
    const auto& h = hits_of(intersect(circle(P(0, 0, 0), V(0, 1, 0), 2.0), k, kTol));
    ASSERT_EQ(h.size(), 4u);
    int above = 0;
    for (const auto& x : h) {
        EXPECT_LE(surface_distance(k, x.point), kConf);
        above += x.point.z > 0.0;
    }
    EXPECT_EQ(above, 2);
}

TEST(ConicQuadric, NoProbesForParabolaOnSphereOrCylinder) {
    // A parabola crossing a sphere and a cylinder: hits, never coincident.
    const Parabola3D p = parabola(P(0, 0, 0), V(0, 0, 1), V(1, 0, 0), 0.25);
    const auto& hs = hits_of(intersect(p, sphere(P(0, 0, 0), 2.0), kTol));
    EXPECT_EQ(hs.size(), 2u);
    const auto& hc = hits_of(intersect(p, cylinder(P(0, 0, 0), V(0, 0, 1), 2.0), kTol));
    EXPECT_EQ(hc.size(), 2u);
    for (const auto& x : hc) EXPECT_LE(surface_distance(cylinder(P(0, 0, 0), V(0, 0, 1), 2.0), x.point), kConf);
}

TEST(ConicQuadric, HyperbolaMeetingOnlyTheOtherBranch) {
    const Hyperbola3D h = hyperbola(P(0, 0, 0), V(0, 0, 1), V(1, 0, 0), 1.0, 1.0);
    EXPECT_EQ(kind_of(intersect(h, sphere(P(-3, 0, 0), 2.5), kTol)), "empty");
    const auto& two = hits_of(intersect(h, sphere(P(3, 0, 0), 2.5), kTol));
    EXPECT_EQ(two.size(), 2u);
}

}  // namespace
}  // namespace tavrilon::itest
