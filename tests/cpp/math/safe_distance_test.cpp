#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>

#include "math/safe_distance.hpp"
#include "test_support.hpp"

namespace tavrilon {
namespace {

using namespace testing_support;

TEST(SafeDistance, PlainDistanceWhereverItIsFinite) {
    Random rnd(31);
    for (int i = 0; i < 5000; ++i) {
        const double scale = std::pow(10.0, rnd.uniform(-300, 150));
        const Point3D p = Point3D{} + rnd.vector(scale);
        const Point3D q = Point3D{} + rnd.vector(scale);
        ASSERT_EQ(std::bit_cast<std::uint64_t>(safe_distance(p, q)), std::bit_cast<std::uint64_t>(distance(p, q)));
        const Point2D p2{p.x, p.y};
        const Point2D q2{q.x, q.y};
        ASSERT_EQ(std::bit_cast<std::uint64_t>(safe_distance(p2, q2)), std::bit_cast<std::uint64_t>(distance(p2, q2)));
    }
}

TEST(SafeDistance, FarApartPointsStayFinite) {
    // 3-4-12 gap scaled by 2^e: the distance is 13 * 2^e exactly, even where
    // the squares (and at the top, the difference itself) overflow.
    for (int e : {520, 700, 1000, 1019}) {
        const double s = std::ldexp(1.0, e);
        const Point3D p{-1.5 * s, 2 * s, -6 * s};
        const Point3D q{1.5 * s, -2 * s, 6 * s};
        EXPECT_EQ(safe_distance(p, q), 13 * s) << e;
        EXPECT_EQ(safe_distance(Point2D{-1.5 * s, 2 * s}, Point2D{1.5 * s, -2 * s}), 5 * s) << e;
    }
    // From one end of the doubles to the other: 2 * max is beyond them.
    EXPECT_EQ(safe_distance(Point3D{-kMax, 0, 0}, Point3D{kMax, 0, 0}), kInf);
    EXPECT_EQ(safe_distance(Point3D{-kMax / 2, 0, 0}, Point3D{kMax / 2, 0, 0}), kMax);
    // Non-finite points keep the plain result.
    EXPECT_EQ(safe_distance(Point3D{kInf, 0, 0}, Point3D{}), kInf);
    EXPECT_TRUE(std::isnan(safe_distance(Point3D{kNaN, 0, 0}, Point3D{1e300, 0, 0})));
    EXPECT_TRUE(std::isnan(safe_distance(Point2D{0, kNaN}, Point2D{1e300, 0})));
}

}  // namespace
}  // namespace tavrilon
