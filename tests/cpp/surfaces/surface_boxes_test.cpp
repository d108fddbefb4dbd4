/*
 * Checks bounding boxes of surfaces against dense sampling of the same surfaces. sampled_box
 * evaluates a surface on a parameter grid and keeps the extremes, and holds_tightly then asks two
 * things of the library's box: that it misses no sample and that no face stands far from one.
 * Spheres and tori must pass both, B-spline surfaces only the first, and the first three sample
 * surfaces must give no box.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "analytic_surface_samples.hpp"
#include "bspline_surface_oracle.hpp"
#include "surfaces/surface_boxes.hpp"
#include "test_support.hpp"

namespace tavrilon {
namespace {

using namespace testing_support;

// Sampled extremes of the surface over its parameter box, per world axis.
template <class S>
BoundingBox3D sampled_box(const S& s, double u0, double u1, double v0, double v1) {
    // Starts inside out, so the first sample replaces both corners whatever its sign.
    BoundingBox3D b{{kInf, kInf, kInf}, {-kInf, -kInf, -kInf}};
    const int n = 400;
    for (int i = 0; i <= n; ++i) {
        for (int j = 0; j <= n; ++j) {
            const Point3D p = s.eval_point(u0 + (u1 - u0) * i / n, v0 + (v1 - v0) * j / n);
            b.min = {std::min(b.min.x, p.x), std::min(b.min.y, p.y), std::min(b.min.z, p.z)};
            b.max = {std::max(b.max.x, p.x), std::max(b.max.y, p.y), std::max(b.max.z, p.z)};
        }
    }
    return b;
}

// The box holds every sample and is tight: each face is reached to within
// the sampling step.
::testing::AssertionResult holds_tightly(const BoundingBox3D& box, const BoundingBox3D& sampled, double slack) {
    const double lo[] = {box.min.x, box.min.y, box.min.z}, hi[] = {box.max.x, box.max.y, box.max.z};
    const double slo[] = {sampled.min.x, sampled.min.y, sampled.min.z};
    const double shi[] = {sampled.max.x, sampled.max.y, sampled.max.z};
    for (int k = 0; k < 3; ++k) {
        // Rounding may put a sample up to 1e-12 outside. The test is written as a negated "holds",
        // so a NaN in either box fails here and does not slip through.
        if (!(lo[k] <= slo[k] + 1e-12 && shi[k] <= hi[k] + 1e-12)) {
            return ::testing::AssertionFailure() << "axis " << k << " misses a sample";
        }
        if (slo[k] - lo[k] > slack || hi[k] - shi[k] > slack) {
            return ::testing::AssertionFailure() << "axis " << k << " is loose";
        }
    }
    return ::testing::AssertionSuccess();
}

TEST(SurfaceBoxes, SphereAndTorusBoxesAreTight) {
    const auto all = sample_surfaces();
    const Sphere& sphere = std::get<Sphere>(all[3].variant());
    const Torus& torus = std::get<Torus>(all[4].variant());
    // The slack must exceed what sampling can miss. An extreme lies at most half a step from a
    // sample: for a full turn in 400 steps that is about 0.00785 rad, which costs 1 -
    // cos(0.00785), or about 3.1e-5 of the radius, well under 1e-3 for these sizes.
    EXPECT_TRUE(holds_tightly(bounding_box(sphere), sampled_box(sphere, 0, kTwoPi, -kTwoPi / 4, kTwoPi / 4), 1e-3));
    EXPECT_TRUE(holds_tightly(bounding_box(torus), sampled_box(torus, 0, kTwoPi, 0, kTwoPi), 1e-3));
    EXPECT_EQ(bounding_box(all[3]), bounding_box(sphere));
    EXPECT_EQ(bounding_box(all[4]), bounding_box(torus));
}

TEST(SurfaceBoxes, UnboundedSurfacesHaveNone) {
    const auto all = sample_surfaces();
    for (int i : {0, 1, 2}) EXPECT_FALSE(bounding_box(all[i]).has_value()) << i;
}

TEST(SurfaceBoxes, BSplineSurfacesTakeTheirPoleBox) {
    for (const SurfaceCase& c : surface_catalogue()) {
        const BSplineSurface s = catalogue_surface(c, 21);
        const auto box = bounding_box(Surface(s));
        ASSERT_TRUE(box.has_value()) << c.name;
        const auto [u0, u1] = s.u_bounds();
        const auto [v0, v1] = s.v_bounds();
        const BoundingBox3D sampled = sampled_box(s, u0, u1, v0, v1);
        // Containment alone is asked for: a B-spline surface stays inside the hull of its poles,
        // but the poles themselves may stand off it, so the box can be loose.
        EXPECT_LE(box->min.x, sampled.min.x) << c.name;
        EXPECT_LE(box->min.y, sampled.min.y) << c.name;
        EXPECT_LE(box->min.z, sampled.min.z) << c.name;
        EXPECT_GE(box->max.x, sampled.max.x) << c.name;
        EXPECT_GE(box->max.y, sampled.max.y) << c.name;
        EXPECT_GE(box->max.z, sampled.max.z) << c.name;
    }
}

}  // namespace
}  // namespace tavrilon
