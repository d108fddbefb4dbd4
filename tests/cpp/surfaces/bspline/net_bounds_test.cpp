// Bounds over a Bezier patch net: boxes, distance and gradient bounds.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "bspline_surface_oracle.hpp"
#include "param_name.hpp"
#include "patch_net_samples.hpp"
#include "surfaces/bspline/bspline_surface.hpp"
#include "surfaces/bspline/net_bounds.hpp"

namespace tavrilon {
namespace {

using testing_support::kInf;
using testing_support::kNaN;
using testing_support::Random;
using testing_support::net_of;
using testing_support::of_degrees;

// The four points give S(u, v) = (u, v, uv), so the boxes can be read off: S_u = (1, 0, v) is [1,
// 1] in x and [0, 1] in z, and the twist P11 - P10 - P01 + P00 is (0, 0, 1).
TEST(NetBounds, BilinearNetAndConstantRows) {
    // Degrees (1, 1): no second derivative along a direction; the twist box.
    const std::vector<double> net{0, 0, 0, 0, 1, 0, 1, 0, 0, 1, 1, 1};
    std::vector<Point3D> points;
    net_points(net, 3, points);
    const DerivativeBounds b = derivative_bounds(net, points, 2, 2, 3, true);
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(b.suu[k], (Interval{0, 0}));
        EXPECT_EQ(b.svv[k], (Interval{0, 0}));
    }
    EXPECT_EQ(b.suv[2], (Interval{1, 1}));
    EXPECT_EQ(b.suv[0], (Interval{0, 0}));
    EXPECT_EQ(b.su[0], (Interval{1, 1}));
    EXPECT_EQ(b.su[2], (Interval{0, 1}));

    // Both rows hold the same two points, so the difference between rows vanishes in x, y and z,
    // and S_u must be exactly [0, 0].
    const std::vector<double> flat_rows{0, 0, 0, 1, 2, 3, 0, 0, 0, 1, 2, 3};
    net_points(flat_rows, 3, points);
    const DerivativeBounds c = derivative_bounds(flat_rows, points, 2, 2, 3, false);
    for (int k = 0; k < 3; ++k) EXPECT_EQ(c.su[k], (Interval{0, 0}));
}

TEST(NetBounds, EqualWeightsGiveThePolynomialBoxes) {
    const BSplineSurface s = of_degrees(3, 2, false);
    const std::vector<double> net = net_of(s, 0);
    std::vector<double> homogeneous;
    for (std::size_t i = 0; i < net.size(); i += 3) {
        // Each point becomes (1.7x, 1.7y, 1.7z, 1.7). A weight common to all points cancels in the
        // quotient, so the rational bounds must match the polynomial ones up to the rounding of
        // that scaling and division.
        for (int k = 0; k < 3; ++k) homogeneous.push_back(net[i + k] * 1.7);
        homogeneous.push_back(1.7);
    }
    std::vector<Point3D> points;
    net_points(net, 3, points);
    const DerivativeBounds a = derivative_bounds(net, points, 4, 3, 3, true);
    net_points(homogeneous, 4, points);
    const DerivativeBounds b = derivative_bounds(homogeneous, points, 4, 3, 4, true);
    for (int k = 0; k < 3; ++k) {
        EXPECT_NEAR(a.su[k].lo, b.su[k].lo, 1e-12);
        EXPECT_NEAR(a.sv[k].hi, b.sv[k].hi, 1e-12);
        EXPECT_NEAR(a.suu[k].lo, b.suu[k].lo, 1e-11);
        EXPECT_NEAR(a.suv[k].hi, b.suv[k].hi, 1e-11);
    }
}

// The whole bound: the oriented part given the axis-aligned one.
double net_distance_bound(std::span<const Point3D> points, std::size_t rows, std::size_t cols, Point3D point) {
    return oriented_distance_bound(points, rows, cols, point, axis_distance_bound(points, point));
}

TEST(NetBounds, DistanceBoundOrientedAlongTheNet) {
    // A flat 3 x 3 net in a tilted plane, the point at height 2 above its middle.
    const Vector3D x = *normalized(Vector3D{1, 1, 0.5});
    // With x = (2/3, 2/3, 1/3), the cross product is (-2/3, 2/3, 0). It is not zero, so the
    // normalized result can be dereferenced.
    const Vector3D y = *normalized(cross(Vector3D{0, 0, 1}, x));
    const Vector3D n = cross(x, y);
    const Point3D origin{0.3, -0.2, 1.1};
    std::vector<Point3D> points;
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) points.push_back(origin + x * double(i) + y * double(j));
    }
    // The foot of the perpendicular is the middle of the net, so the true distance is 2. The
    // axis-aligned box alone reaches only about 1.55, the gap in z between 3.32 and 1.77, so the
    // oriented part has to supply the rest.
    const Point3D above = origin + x * 1.0 + y * 1.0 + n * 2.0;
    EXPECT_NEAR(net_distance_bound(points, 3, 3, above), 2.0, 1e-12);
    // Inside both boxes: 0.
    EXPECT_EQ(net_distance_bound(points, 3, 3, origin + x * 1.0 + y * 1.0), 0.0);
    // Four coinciding corners: the axis-aligned bound alone.
    std::vector<Point3D> pinched(9, Point3D{1, 1, 1});
    // Only the middle point, index 1 * 3 + 1, moves, and it stays in the plane z = 1. The query
    // lies within the box in x and y and 3 below it in z.
    pinched[4] = {2, 3, 1};
    EXPECT_EQ(net_distance_bound(pinched, 3, 3, {1, 1, -2}), 3.0);
}

TEST(NetBounds, GradientContainsZeroAtAControlPoint) {
    const BSplineSurface s = of_degrees(2, 3, true);
    const std::vector<double> net = net_of(s, 0);
    std::vector<Point3D> points;
    net_points(net, 4, points);
    // points[5] is row 1, column 1 of the 3 x 4 net, an interior control point that need not lie
    // on the surface. The differences from the query still include the zero vector, so the
    // gradient boxes have to reach zero.
    const DistanceBounds g = distance_bounds(net, points, 3, 4, 4, points[5], false);
    EXPECT_LE(g.g_u.lo, 0.0);
    EXPECT_GE(g.g_u.hi, 0.0);
    EXPECT_LE(g.g_v.lo, 0.0);
    EXPECT_GE(g.g_v.hi, 0.0);
}

TEST(NetBounds, BoxBoundIsTheAxisPartOrBelowIt) {
    Random rng(41);
    for (int k = 0; k < 200; ++k) {
        std::vector<Point3D> points;
        for (int i = 0; i < 9; ++i) points.push_back(rng.point(3.0));
        const Point3D query = rng.point(5.0);
        EXPECT_EQ(box_distance_bound(point_box(points), query), axis_distance_bound(points, query));
        // The oriented part starts from the axis bound and may raise it but not lower it.
        EXPECT_GE(net_distance_bound(points, 3, 3, query), axis_distance_bound(points, query));
    }
    // Infinities meeting infinities: still at or below the axis part.
    std::vector<Point3D> points{{1, 2, 3}, {kInf, 0, 1}, {-1, kNaN, 2}, {0, 0, 0}};
    const BoundingBox3D hull = point_box(points);
    for (const Point3D q : {Point3D{kInf, 0, 0}, Point3D{-kInf, 1, 1}, Point3D{0, kNaN, 0}, Point3D{3, 3, 3}}) {
        const double axis = axis_distance_bound(points, q);
        const double box = box_distance_bound(hull, q);
        EXPECT_FALSE(std::isnan(box));
        // A comparison with NaN is false, so this also fails if the axis bound itself is NaN.
        EXPECT_LE(box, axis);
    }
}

}  // namespace
}  // namespace tavrilon
