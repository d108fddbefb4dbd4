/*
 * Checks the frames that planes get from the equation ax + by + cz + d = 0 and from three points,
 * then projection and partials. Exact comparisons pin the chosen origin and axes, so the same
 * plane with another frame also fails.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>

#include "analytic_surface_oracle.hpp"
#include "surfaces/analytic/plane.hpp"
#include "test_support.hpp"

namespace tavrilon {
namespace {

using namespace testing_support;

TEST(PlaneFrames, FromCoefficientsAndThreePoints) {
    const Plane p = *Plane::from_coefficients(0, 0, 1, -5);
    EXPECT_EQ(p.frame().origin, (Point3D{0, 0, 5}));
    EXPECT_EQ(p.frame().x_direction, (Vector3D{0, 1, 0}));
    EXPECT_EQ(p.frame().y_direction, (Vector3D{-1, 0, 0}));
    // 2x + 4 = 0 puts the plane at x = -2, and the normal (2, 0, 0) becomes a unit vector.
    const Plane q = *Plane::from_coefficients(2, 0, 0, 4);
    EXPECT_EQ(q.frame().origin, (Point3D{-2, 0, 0}));
    EXPECT_EQ(q.frame().z_direction, (Vector3D{1, 0, 0}));
    EXPECT_EQ(q.frame().x_direction, (Vector3D{0, 0, -1}));
    EXPECT_EQ(q.frame().y_direction, (Vector3D{0, 1, 0}));
    // The origin is where the plane meets the z axis, -d / c = 3, not (1, 1, 1), the point nearest
    // the world origin.
    EXPECT_EQ(Plane::from_coefficients(1, 1, 1, -3)->frame().origin, (Point3D{0, 0, 3}));
    // -d / c overflows.
    EXPECT_EQ(Plane::from_coefficients(0, 0, 1e-300, 1e300).error(), PlaneConstructionError::DegenerateEquation);
    EXPECT_TRUE(is_right_handed_unit(Plane::from_coefficients(1, -2, 3, 4)->frame()));
    // a^2 + b^2 + c^2 overflows although every coefficient is finite.
    const Plane huge = *Plane::from_coefficients(1e300, -2e300, 3e300, 4e300);
    EXPECT_TRUE(is_right_handed_unit(huge.frame()));
    // Expects the result of this single division exactly, so extra rounding from rescaled
    // coefficients could break it.
    EXPECT_EQ(huge.frame().origin, (Point3D{0, 0, -4e300 / 3e300}));
    // The square of 1e200 is beyond the double range, yet the normal must come out exact.
    EXPECT_EQ(Plane::from_coefficients(1e200, 0, 0, 1)->frame().z_direction, (Vector3D{1, 0, 0}));

    // The edges from the first point are (2, 0, 0) and (0, 4, 0): x follows the first, and their
    // cross product (0, 0, 8) gives z.
    const Plane t = *Plane::from_three_points({1, 1, 1}, {3, 1, 1}, {1, 5, 1});
    EXPECT_EQ(t.frame().origin, (Point3D{1, 1, 1}));
    EXPECT_EQ(t.frame().x_direction, (Vector3D{1, 0, 0}));
    EXPECT_EQ(t.frame().z_direction, (Vector3D{0, 0, 1}));
    EXPECT_EQ(Plane::from_three_points({0, 0, 0}, {1, 0, 0}, {kNaN, 1, 0}).error(), PlaneConstructionError::NonFinite);
}

TEST(Plane, ProjectionAndPartialsAgainstOracles) {
    const Plane p = *Plane::make({1, 2, 3}, {0.2, -0.5, 1});
    Random rnd(18);
    for (int i = 0; i < 20; ++i) {
        // The offset is at most 3 sqrt(3), about 5.2, long, so the foot stays within the ±6 ranges
        // passed below.
        const Point3D q = Point3D{1, 2, 3} + rnd.vector(3.0);
        EXPECT_TRUE(projection_is_nearest(p, q, -6, 6, -6, 6, 1e-3)) << q;
        EXPECT_NEAR(p.project_point(q, Tolerance{}).distance,
                    std::fabs(dot(q - Point3D{1, 2, 3}, p.frame().z_direction)), 1e-14);
        EXPECT_TRUE(partials_match_differences(p, rnd.uniform(-5, 5), rnd.uniform(-5, 5)));
    }
}

}  // namespace
}  // namespace tavrilon
