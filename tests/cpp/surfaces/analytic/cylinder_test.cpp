/*
 * Checks a cylinder against measurements made directly from its axis: evaluated points must lie at
 * the radius and at height v, and projection distances must match the gap between point and wall.
 * The tests share one frame placed away from the world origin.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "analytic_surface_oracle.hpp"
#include "surfaces/analytic/cylinder.hpp"
#include "test_support.hpp"

namespace tavrilon {
namespace {

using namespace testing_support;

const Frame3D kFrame = *Frame3D::make({1, -2, 0.5}, {0.3, -0.4, 0.8}, {1, 0, 0});

// Distance of p from the axis line through the frame origin along z.
double axis_distance(const Frame3D& f, Point3D p) {
    const Vector3D d = p - f.origin;
    // Removes the part of d along the axis and measures the rest, which needs a unit z. With the
    // world frame, (3, 4, 7) leaves (3, 4, 0), at distance 5.
    return magnitude(d - dot(d, f.z_direction) * f.z_direction);
}

TEST(Cylinder, PointsAtTheRadiusAndPartialsOfThePoints) {
    for (double r : {1e-3, 0.5, 2.0, 1e4}) {
        const Cylinder c = *Cylinder::from_frame(kFrame, r);
        for (double u : {0.0, 1.0, 3.5, 6.0}) {
            for (double v : {-7.0, 0.0, 0.25, 12.0}) {
                // The tolerance grows with the coordinates; the 3 covers the frame origin, about
                // 2.3 from the world origin.
                EXPECT_NEAR(axis_distance(kFrame, c.eval_point(u, v)), r, 1e-14 * (r + std::fabs(v) + 3)) << r;
                EXPECT_NEAR(dot(c.eval_point(u, v) - kFrame.origin, kFrame.z_direction), v,
                            1e-14 * (r + std::fabs(v) + 3));
                EXPECT_TRUE(partials_match_differences(c, u, v, 1e-6 * (1 + r)));
            }
        }
    }
}

TEST(Cylinder, ProjectionIsTheNearestPoint) {
    const Cylinder c = *Cylinder::from_frame(kFrame, 2.0);
    Random rnd(12);
    for (int i = 0; i < 30; ++i) {
        const Point3D p = kFrame.origin + rnd.vector(4.0);
        EXPECT_TRUE(projection_is_nearest(c, p, 0.0, kTwoPi, -8.0, 8.0, 1e-4)) << p;
        const SurfaceProjection r = c.project_point(p, Tolerance{});
        // The absolute value covers points inside: at 0.5 from the axis the wall is 1.5 away.
        EXPECT_NEAR(r.distance, std::fabs(axis_distance(kFrame, p) - 2.0), 1e-12);
    }
    // On the axis every angle is as near: the distance is the radius.
    EXPECT_NEAR(c.project_point(kFrame.origin + 3.0 * kFrame.z_direction, Tolerance{}).distance, 2.0, 1e-15);
    EXPECT_TRUE(c.contains(c.eval_point(4.0, -1.0), Tolerance{}));
    EXPECT_FALSE(c.contains(kFrame.origin, Tolerance{}));
}

}  // namespace
}  // namespace tavrilon
