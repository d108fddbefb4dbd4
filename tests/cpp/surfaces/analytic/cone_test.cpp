#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>

#include "analytic_surface_oracle.hpp"
#include "surfaces/analytic/cone.hpp"
#include "test_support.hpp"

namespace tavrilon {
namespace {

using namespace testing_support;

TEST(ConeFrames, FromTwoPointsUsesTheNegatedSwapHint) {
    const Cone c = *Cone::from_two_points_and_radii({0, 0, 0}, {0, 0, 1}, 1, 2);
    EXPECT_EQ(c.semi_angle(), 0.7853981633974483);
    EXPECT_EQ(c.ref_radius(), 1.0);
    EXPECT_EQ(c.frame().x_direction, (Vector3D{0, -1, 0}));
    EXPECT_EQ(c.frame().y_direction, (Vector3D{1, 0, 0}));
    EXPECT_EQ(c.apex(), (Point3D{0, 0, -1.0000000000000002}));
    const Cone d = *Cone::from_two_points_and_radii({0, 0, 0}, {3, 0, 0}, 2, 1);
    EXPECT_EQ(d.frame().x_direction, (Vector3D{0, 0, 1}));  // y smallest: (-z_z, 0, z_x)
    EXPECT_LT(d.semi_angle(), 0.0);
    // The section through p2 lies at v = |p2 - p1| / cos a with radius r2.
    const Point3D q = d.eval_point(0.7, 3.0 / std::cos(d.semi_angle()));
    EXPECT_NEAR(q.x, 3.0, 1e-14);
    EXPECT_NEAR(std::hypot(q.y, q.z), 1.0, 1e-14);
}

TEST(Cone, ProjectionAndPartialsAgainstOracles) {
    const Cone c = *Cone::from_frame(*Frame3D::make({1, -2, 0.5}, {0.3, -0.4, 0.8}, {1, 0, 0}), 0.5, 1.0);
    Random rnd(19);
    for (int i = 0; i < 20; ++i) {
        // Points around the cone above its apex (v > -1/sin a = -2.09).
        const Point3D q = c.eval_point(rnd.uniform(0, kTwoPi), rnd.uniform(0.0, 3.0)) + rnd.vector(0.8);
        EXPECT_TRUE(projection_is_nearest(c, q, 0, kTwoPi, -2.0, 8.0, 1e-3)) << q;
        EXPECT_TRUE(partials_match_differences(c, rnd.uniform(0, kTwoPi), rnd.uniform(-1.5, 3.0)));
    }
}

}  // namespace
}  // namespace tavrilon
