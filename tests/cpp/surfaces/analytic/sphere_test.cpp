/*
 * Checks a sphere in a tilted, off-origin frame against its own geometry. Evaluated points must
 * sit one radius from the centre and the partials must agree with differences of those points.
 * Projection must find the nearest point, at the distance worked out from the centre alone. The
 * last test covers the input that the factory turns down and the zero radius it takes.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "analytic_surface_oracle.hpp"
#include "surfaces/analytic/sphere.hpp"
#include "test_support.hpp"

namespace tavrilon {
namespace {

using namespace testing_support;

const Frame3D kFrame = *Frame3D::make({1, -2, 0.5}, {0.3, -0.4, 0.8}, {1, 0, 0});

TEST(Sphere, PointsAtTheRadiusAndPartialsOfThePoints) {
    for (double r : {1e-3, 1.0, 3.0, 1e5}) {
        const Sphere s = *Sphere::from_frame(kFrame, r);
        for (double u : {0.0, 0.7, 3.0, 6.2}) {
            for (double v : {-1.5, -0.3, 0.0, 1.2}) {
                // The 3 added to r allows for rounding in the centre's coordinates, which
                // outweighs the radius when r is 1e-3.
                EXPECT_NEAR(distance(s.eval_point(u, v), s.center()), r, 1e-14 * (r + 3));
                EXPECT_TRUE(partials_match_differences(s, u, v, 1e-6 * (1 + r)));
            }
        }
    }
}

TEST(Sphere, ProjectionIsTheNearestPoint) {
    const Sphere s = *Sphere::from_frame(kFrame, 3.0);
    Random rnd(13);
    for (int i = 0; i < 30; ++i) {
        const Point3D p = s.center() + rnd.vector(6.0);
        EXPECT_TRUE(projection_is_nearest(s, p, 0.0, kTwoPi, -kTwoPi / 4, kTwoPi / 4, 1e-4)) << p;
        EXPECT_NEAR(s.project_point(p, Tolerance{}).distance, std::fabs(distance(p, s.center()) - 3.0), 1e-12);
    }
    // From the centre every point is as near.
    EXPECT_EQ(s.project_point(s.center(), Tolerance{}).distance, 3.0);
    // Beyond a pole the foot is the pole itself.
    const SurfaceProjection pole = s.project_point(s.center() + 10.0 * kFrame.z_direction, Tolerance{});
    EXPECT_NEAR(pole.v, kTwoPi / 4, 1e-15);
    // 10 along the axis less the radius of 3.
    EXPECT_NEAR(pole.distance, 7.0, 1e-14);
}

TEST(Sphere, RefusedConstruction) {
    EXPECT_EQ(Sphere::make({0, 0, 0}, -1.0).error(), SphereConstructionError::NegativeRadius);
    EXPECT_EQ(Sphere::make({0, kNaN, 0}, 1.0).error(), SphereConstructionError::NonFinite);
    // A radius of zero is a point, not an error.
    EXPECT_TRUE(Sphere::make({0, 0, 0}, 0.0).has_value());
}

}  // namespace
}  // namespace tavrilon
