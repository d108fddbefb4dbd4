// The direction tests on piece nets: edge directions, derivative cones,
// spreads and the longer direction.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <span>
#include <vector>

#include "surfaces/bspline/net_cones.hpp"
#include "surfaces/bspline/patch_net.hpp"

namespace tavrilon {
namespace {

constexpr double INF = std::numeric_limits<double>::infinity();

std::vector<Point3D> grid_points(std::size_t rows, std::size_t cols, auto&& f) {
    std::vector<Point3D> p;
    for (std::size_t i = 0; i < rows; ++i) {
        for (std::size_t j = 0; j < cols; ++j) p.push_back(f(double(i), double(j)));
    }
    return p;
}

std::vector<double> flat_net(std::span<const Point3D> points) {
    std::vector<double> net;
    for (const Point3D& p : points) net.insert(net.end(), {p.x, p.y, p.z});
    return net;
}

TEST(NetDirections, CollapsedEdgeLeavesTheOppositeEdge) {
    // Row 0 collapsed to one point (a triangle-like patch).
    const auto points = grid_points(3, 3, [](double i, double j) { return Point3D{i, i * j, 0.0}; });
    const auto [d_u, d_v] = net_directions(points, 3, 3);
    EXPECT_EQ(d_v.x, 0.0);
    EXPECT_EQ(d_v.y, 4.0);  // only the far edge along v contributes
    EXPECT_GT(magnitude(d_u), 0.0);
}

TEST(DerivativeCones, DegenerateAndParallelogramNets) {
    const NetShape shape{3, 3, 3};
    const auto parallelogram = grid_points(3, 3, [](double i, double j) { return Point3D{i + 0.5 * j, j, 0.25 * i}; });
    const auto cones = derivative_cones(flat_net(parallelogram), parallelogram, shape);
    ASSERT_TRUE(cones.has_value());
    EXPECT_LT(cones->u.spread, 1e-15);
    EXPECT_LT(cones->v.spread, 1e-15);

    auto repeated_u = parallelogram;
    repeated_u[3 + 1] = repeated_u[1];  // P[1][1] = P[0][1]
    EXPECT_FALSE(derivative_cones(flat_net(repeated_u), repeated_u, shape).has_value());
    auto repeated_v = parallelogram;
    repeated_v[3 + 2] = repeated_v[3 + 1];  // P[1][2] = P[1][1]
    EXPECT_FALSE(derivative_cones(flat_net(repeated_v), repeated_v, shape).has_value());
}

TEST(DerivativeCones, RationalNetsUseDerivativeBoxes) {
    const NetShape shape{2, 2, 4};
    // A unit square with equal weights: the partials are exactly along x and y.
    const std::vector<double> net{0, 0, 0, 2, 0, 2, 0, 2, 2, 0, 0, 2, 2, 2, 0, 2};
    std::vector<Point3D> points;
    net_points(net, 4, points);
    const auto cones = derivative_cones(net, points, shape);
    ASSERT_TRUE(cones.has_value());
    EXPECT_EQ(cones->u.axis, (Vector3D{1, 0, 0}));
    EXPECT_EQ(cones->v.axis, (Vector3D{0, 1, 0}));
    EXPECT_LT(cones->u.spread, 1e-12);
    EXPECT_LT(cones->v.spread, 1e-12);
    // Unequal weights keep the cones finite but widen them to the boxes' reach.
    const std::vector<double> uneven{0, 0, 0, 1, 0, 2, 0, 2, 1.5, 0, 0, 1.5, 1, 1, 0, 1};
    net_points(uneven, 4, points);
    const auto wide = derivative_cones(uneven, points, shape);
    ASSERT_TRUE(wide.has_value());
    EXPECT_TRUE(std::isfinite(wide->u.spread));
    EXPECT_GT(wide->u.spread, 0.0);
}

TEST(BoxSpread, OriginRightAngleAndPoint) {
    const Vector3D axis{1, 0, 0};
    EXPECT_EQ(box_spread(axis, {Interval{0, 1}, Interval{-1, 0}, Interval{0, 0}}), INF);
    // A corner at a right angle to the axis.
    EXPECT_EQ(box_spread(axis, {Interval{0, 1}, Interval{1, 2}, Interval{0, 1}}), INF);
    EXPECT_EQ(box_spread(axis, {Interval{2, 2}, Interval{0, 0}, Interval{0, 0}}), 0.0);
    const double s = box_spread(axis, {Interval{1, 1}, Interval{-1, 1}, Interval{0, 0}});
    EXPECT_NEAR(s, magnitude(Vector3D{std::sqrt(0.5) - 1.0, std::sqrt(0.5), 0.0}), 1e-15);
}

TEST(StretchesAlongRows, SquaresAndPoints) {
    const auto square = grid_points(3, 3, [](double i, double j) { return Point3D{i, j, 0.0}; });
    EXPECT_TRUE(stretches_along_rows(square, 3, 3));
    const auto same = grid_points(3, 3, [](double, double) { return Point3D{1.0, 2.0, 3.0}; });
    EXPECT_TRUE(stretches_along_rows(same, 3, 3));
    const auto wide = grid_points(3, 3, [](double i, double j) { return Point3D{i, 2.0 * j, 0.0}; });
    EXPECT_FALSE(stretches_along_rows(wide, 3, 3));
}

}  // namespace
}  // namespace tavrilon
