/*
 * Checks the nearby point that replaces a query point so distant that its squared distance to a
 * box overflows. The first test fixes when a replacement is made, the second where it lies. Since
 * the box is centred on the origin, a point's coordinates are also its offset from the centre.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "math/far_point.hpp"
#include "test_support.hpp"

namespace tavrilon {
namespace {

using namespace testing_support;

const BoundingBox3D kUnitBox{{-1, -2, -3}, {1, 2, 3}};  // centre 0, diagonal sqrt(56)

TEST(FarStandIn, OnlyForPointsWhoseSquaredDistanceOverflows) {
    // The limit lies between 1e154, whose square 1e308 still fits a double, and 1e155, whose
    // square does not. Points with an infinite or NaN coordinate get no replacement.
    EXPECT_FALSE(far_stand_in(kUnitBox, {1e150, 0, 0}).has_value());
    EXPECT_FALSE(far_stand_in(kUnitBox, {1e154, 0, 0}).has_value());
    EXPECT_FALSE(far_stand_in(kUnitBox, {kInf, 0, 0}).has_value());
    EXPECT_FALSE(far_stand_in(kUnitBox, {kNaN, 1e300, 0}).has_value());
    EXPECT_TRUE(far_stand_in(kUnitBox, {1e155, 0, 0}).has_value());
    // A box beyond 2^400 across is searched as it is.
    const BoundingBox3D huge{{-1e121, 0, 0}, {1e121, 0, 0}};
    EXPECT_FALSE(far_stand_in(huge, {0, 1e300, 0}).has_value());
    const BoundingBox3D open{{-kInf, 0, 0}, {1, 0, 0}};
    EXPECT_FALSE(far_stand_in(open, {0, 1e300, 0}).has_value());
}

TEST(FarStandIn, OnTheRayFromTheCentreTwoToTheTwentyDiagonalsOut) {
    const double diagonal = std::sqrt(56.0);
    for (const Point3D p :
         {Point3D{1e200, 0, 0}, Point3D{-3e300, 4e300, 0}, Point3D{kMax, -kMax, kMax}, Point3D{1e160, 1e160, -1e160}}) {
        const auto s = far_stand_in(kUnitBox, p);
        ASSERT_TRUE(s.has_value()) << p;
        const Vector3D offset = *s - Point3D{};
        EXPECT_NEAR(magnitude(offset), diagonal * 0x1p20, 1e-9 * diagonal * 0x1p20) << p;
        // Same direction as the point seen from the centre.
        const double m = std::fmax(std::fmax(std::fabs(p.x), std::fabs(p.y)), std::fabs(p.z));
        // Dividing by the largest component first keeps the squares inside normalized finite:
        // (-3e300, 4e300, 0) becomes (-0.75, 1, 0), then (-0.6, 0.8, 0).
        const Vector3D from_centre = *normalized(Vector3D{p.x / m, p.y / m, p.z / m});
        EXPECT_TRUE(near(offset * (1.0 / magnitude(offset)), from_centre, 1e-15)) << p;
        // Its squared distances stay finite.
        EXPECT_LT(squared_magnitude(offset), kInf);
    }
}

}  // namespace
}  // namespace tavrilon
