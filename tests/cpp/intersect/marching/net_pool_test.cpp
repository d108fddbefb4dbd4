// The net pool and the direction tests on piece nets: slots reused last in
// first out, halves that reproduce the piece, edge directions, derivative
// cones, spreads and the longer direction.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <span>
#include <vector>

#include "intersect/marching/net_pool.hpp"
#include "marching_support.hpp"
#include "surfaces/bspline/patch_net.hpp"

namespace tavrilon::itest {
namespace {

// Checks the net pool and the direction helpers of the marching code against independently
// computed values. Nets are flat, row-major arrays of control points, three numbers a point or
// four with a weight, and u runs across the rows while v runs along the columns. The pool tests
// halve a net and compare both halves with an evaluator written here, so they share no arithmetic
// with the pool. The remaining tests use nets small enough to work out by hand, many of them
// degenerate, to pin where a direction, cone or spread stops existing and which way ties fall.
constexpr double INF = std::numeric_limits<double>::infinity();

// A tensor-product Bezier patch evaluated by de Casteljau in both directions,
// homogeneous coordinates divided out at the end.
Point3D bezier_point(std::span<const double> net, const NetShape& s, double u, double v) {
    // Holds one point per row once v has been collapsed, so the second pass in u works on a single
    // column.
    std::vector<double> rows(s.rows * s.dim);
    std::vector<double> col(s.cols * s.dim);
    for (std::size_t i = 0; i < s.rows; ++i) {
        for (std::size_t j = 0; j < s.cols * s.dim; ++j) col[j] = net[i * s.cols * s.dim + j];
        for (std::size_t level = 1; level < s.cols; ++level) {
            for (std::size_t j = 0; j + level < s.cols; ++j) {
                for (std::size_t k = 0; k < s.dim; ++k) {
                    // Overwriting in place works because j ascends: entry j + 1 still holds the
                    // previous level's value when entry j is computed.
                    col[j * s.dim + k] = (1 - v) * col[j * s.dim + k] + v * col[(j + 1) * s.dim + k];
                }
            }
        }
        for (std::size_t k = 0; k < s.dim; ++k) rows[i * s.dim + k] = col[k];
    }
    for (std::size_t level = 1; level < s.rows; ++level) {
        for (std::size_t i = 0; i + level < s.rows; ++i) {
            for (std::size_t k = 0; k < s.dim; ++k) {
                rows[i * s.dim + k] = (1 - u) * rows[i * s.dim + k] + u * rows[(i + 1) * s.dim + k];
            }
        }
    }
    // The weight is interpolated like the coordinates and divided out only here, since dividing
    // earlier would give a different point when weights differ.
    const double w = s.dim == 4 ? rows[3] : 1.0;
    return {rows[0] / w, rows[1] / w, rows[2] / w};
}

std::vector<double> random_net(const NetShape& s, std::uint64_t seed) {
    Random rng(seed);
    std::vector<double> net(s.length());
    for (std::size_t k = 0; k < net.size(); ++k) {
        // Weights stay in [0.5, 2], so any blend of them for parameters in [0, 1] is positive and
        // the evaluator's division is well defined.
        net[k] = s.dim == 4 && k % 4 == 3 ? rng.uniform(0.5, 2.0) : rng.uniform(-3.0, 3.0);
    }
    return net;
}

TEST(NetPool, SlotsAreReusedLastInFirstOut) {
    NetPool pool(12);
    // A slot is an offset into the pool's data, not a net's index: with nets of 12 numbers the
    // first three start at 0, 12 and 24.
    EXPECT_EQ(pool.take_slot(), 0u);
    EXPECT_EQ(pool.take_slot(), 12u);
    EXPECT_EQ(pool.take_slot(), 24u);
    EXPECT_EQ(pool.data_size(), 36u);
    pool.release_slot(0);
    pool.release_slot(24);
    // Halving takes the most recently released slot; data does not grow.
    EXPECT_EQ(pool.halve(12, {2, 2, 3}, true), 24u);
    EXPECT_EQ(pool.data_size(), 36u);
    // Slot 0 was released first, so it comes out only after 24; now nothing is free.
    EXPECT_EQ(pool.take_slot(), 0u);
    // With nothing free, the old length of data, which grows by one net.
    EXPECT_EQ(pool.halve(12, {2, 2, 3}, false), 36u);
    EXPECT_EQ(pool.data_size(), 48u);
}

TEST(NetPool, HalvesReproduceThePiece) {
    // One polynomial and one rational shape, with unequal row and column counts so that swapping
    // the two would show.
    for (const NetShape shape : {NetShape{4, 3, 3}, NetShape{3, 4, 4}}) {
        for (const bool along_rows : {true, false}) {
            // Kept apart from the pool because halving overwrites the slot with the lower half.
            const std::vector<double> original = random_net(shape, 7 + shape.dim);
            NetPool pool(shape.length());
            const std::size_t slot = pool.take_slot();
            std::copy(original.begin(), original.end(), pool.net(slot).begin());
            const std::size_t upper = pool.halve(slot, shape, along_rows);
            // Both steps are exact in binary, so the loops reach 1.0 and the shared edge of the
            // halves is compared too.
            for (double s = 0.0; s <= 1.0; s += 0.125) {
                for (double t = 0.0; t <= 1.0; t += 0.25) {
                    const Point3D low = bezier_point(pool.net(slot), shape, s, t);
                    const Point3D high = bezier_point(pool.net(upper), shape, s, t);
                    // Each half is reparametrised to [0, 1]. Halved in u, s = 0.25 on the lower
                    // half is u = 0.125 on the original, and on the upper half u = 0.625.
                    const Point3D want_low = along_rows ? bezier_point(original, shape, 0.5 * s, t)
                                                        : bezier_point(original, shape, s, 0.5 * t);
                    const Point3D want_high = along_rows ? bezier_point(original, shape, 0.5 + 0.5 * s, t)
                                                         : bezier_point(original, shape, s, 0.5 + 0.5 * t);
                    EXPECT_LT(distance(low, want_low), 1e-12);
                    EXPECT_LT(distance(high, want_high), 1e-12);
                }
            }
        }
    }
}

// Lays the points out row by row, so point (i, j) is at index i * cols + j; the tests below index
// into the result on that basis.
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
    const auto points = grid_points(3, 3, [](double i, double j) { return P(i, i * j, 0.0); });
    // Along v, row 0 spans nothing and row 2 runs from (2, 0) to (2, 4), giving 4. The middle row
    // would add 2 if it counted.
    const auto [d_u, d_v] = net_directions(points, 3, 3);
    EXPECT_EQ(d_v.x, 0.0);
    EXPECT_EQ(d_v.y, 4.0);  // only the far edge along v contributes
    EXPECT_GT(magnitude(d_u), 0.0);
}

TEST(DerivativeCones, DegenerateAndParallelogramNets) {
    const NetShape shape{3, 3, 3};
    const auto parallelogram = grid_points(3, 3, [](double i, double j) { return P(i + 0.5 * j, j, 0.25 * i); });
    const auto cones = derivative_cones(flat_net(parallelogram), parallelogram, shape);
    ASSERT_TRUE(cones.has_value());
    // Neighbouring points differ by (1, 0, 0.25) along u and (0.5, 1, 0) along v throughout, so
    // only rounding can open the cones.
    EXPECT_LT(cones->u.spread, 1e-15);
    EXPECT_LT(cones->v.spread, 1e-15);

    auto repeated_u = parallelogram;
    // Makes one difference along u zero while those along v stay nonzero; a single difference
    // without a direction is enough to leave no cones.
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
    EXPECT_EQ(cones->u.axis, V(1, 0, 0));
    EXPECT_EQ(cones->v.axis, V(0, 1, 0));
    EXPECT_LT(cones->u.spread, 1e-12);
    EXPECT_LT(cones->v.spread, 1e-12);
    // Unequal weights keep the cones finite but widen them to the boxes' reach.
    const std::vector<double> uneven{0, 0, 0, 1, 0, 2, 0, 2, 1.5, 0, 0, 1.5, 1, 1, 0, 1};
    // Divided by their weights these are the same unit square corners as before, so the widening
    // comes from the weights alone.
    net_points(uneven, 4, points);
    const auto wide = derivative_cones(uneven, points, shape);
    ASSERT_TRUE(wide.has_value());
    EXPECT_TRUE(std::isfinite(wide->u.spread));
    EXPECT_GT(wide->u.spread, 0.0);
}

TEST(BoxSpread, OriginRightAngleAndPoint) {
    const Vector3D axis{1, 0, 0};
    // The box contains the origin, where a vector has no direction, so no finite spread can bound
    // it.
    EXPECT_EQ(box_spread(axis, {Interval{0, 1}, Interval{-1, 0}, Interval{0, 0}}), INF);
    // A corner at a right angle to the axis.
    EXPECT_EQ(box_spread(axis, {Interval{0, 1}, Interval{1, 2}, Interval{0, 1}}), INF);
    // Only direction counts, not length: (2, 0, 0) is parallel to the axis.
    EXPECT_EQ(box_spread(axis, {Interval{2, 2}, Interval{0, 0}, Interval{0, 0}}), 0.0);
    // Spread is the distance between unit vectors, not an angle. The corners (1, ±1, 0) normalise
    // to about (0.707, ±0.707, 0), each about 0.765 from the axis.
    const double s = box_spread(axis, {Interval{1, 1}, Interval{-1, 1}, Interval{0, 0}});
    EXPECT_NEAR(s, magnitude(Vector3D{std::sqrt(0.5) - 1.0, std::sqrt(0.5), 0.0}), 1e-15);
}

TEST(SpreadOfAll, ZeroDirectionFails) {
    const Vector3D axis{0, 0, 1};
    const std::vector<Vector3D> good{{0, 0, 2}, {0, 1, 1}};
    // The first vector lies on the axis and contributes 0, so the result is the larger distance,
    // that of (0, 1, 1).
    EXPECT_NEAR(*spread_of_all(axis, good), magnitude(Vector3D{0, std::sqrt(0.5), std::sqrt(0.5) - 1.0}), 1e-15);
    const std::vector<Vector3D> bad{{0, 0, 2}, {0, 0, 0}};
    // One zero vector voids the whole result, even beside a valid direction.
    EXPECT_FALSE(spread_of_all(axis, bad).has_value());
}

TEST(StretchesAlongRows, SquaresAndPoints) {
    const auto square = grid_points(3, 3, [](double i, double j) { return P(i, j, 0.0); });
    // Both directions span 2; a tie goes to the rows, as does the tie at zero length below.
    EXPECT_TRUE(stretches_along_rows(square, 3, 3));
    const auto same = grid_points(3, 3, [](double, double) { return P(1.0, 2.0, 3.0); });
    EXPECT_TRUE(stretches_along_rows(same, 3, 3));
    const auto wide = grid_points(3, 3, [](double i, double j) { return P(i, 2.0 * j, 0.0); });
    // Here v spans 4 against 2 along u, so the rows lose.
    EXPECT_FALSE(stretches_along_rows(wide, 3, 3));
}

}  // namespace
}  // namespace tavrilon::itest
