// The net pool: slots reused last in first out, halves that reproduce the
// piece.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <span>
#include <vector>

#include "surfaces/bspline/net_pool.hpp"
#include "test_support.hpp"
#include "values/point.hpp"

namespace tavrilon {
namespace {

using testing_support::Random;

// A tensor-product Bezier patch evaluated by de Casteljau in both directions,
// homogeneous coordinates divided out at the end.
Point3D bezier_point(std::span<const double> net, const NetShape& s, double u, double v) {
    std::vector<double> rows(s.rows * s.dim);
    std::vector<double> col(s.cols * s.dim);
    for (std::size_t i = 0; i < s.rows; ++i) {
        for (std::size_t j = 0; j < s.cols * s.dim; ++j) col[j] = net[i * s.cols * s.dim + j];
        for (std::size_t level = 1; level < s.cols; ++level) {
            for (std::size_t j = 0; j + level < s.cols; ++j) {
                for (std::size_t k = 0; k < s.dim; ++k) {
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
    const double w = s.dim == 4 ? rows[3] : 1.0;
    return {rows[0] / w, rows[1] / w, rows[2] / w};
}

std::vector<double> random_net(const NetShape& s, std::uint64_t seed) {
    Random rng(seed);
    std::vector<double> net(s.length());
    for (std::size_t k = 0; k < net.size(); ++k) {
        net[k] = s.dim == 4 && k % 4 == 3 ? rng.uniform(0.5, 2.0) : rng.uniform(-3.0, 3.0);
    }
    return net;
}

TEST(NetPool, SlotsAreReusedLastInFirstOut) {
    NetPool pool(12);
    EXPECT_EQ(pool.take_slot(), 0u);
    EXPECT_EQ(pool.take_slot(), 12u);
    EXPECT_EQ(pool.take_slot(), 24u);
    pool.release_slot(0);
    pool.release_slot(24);
    // Halving takes the most recently released slot; data does not grow.
    EXPECT_EQ(pool.halve(12, {2, 2, 3}, true), 24u);
    EXPECT_EQ(pool.take_slot(), 0u);
    // With nothing free, the old length of data (three nets: the halving
    // above added none), which grows by one net.
    EXPECT_EQ(pool.halve(12, {2, 2, 3}, false), 36u);
    EXPECT_EQ(pool.index(36), 3u);
    EXPECT_EQ(pool.take_slot(), 48u);

    // Room made up front holds no net yet: the first slot is the start, the
    // next one net on.
    NetPool reserved(12, 8);
    EXPECT_EQ(reserved.take_slot(), 0u);
    EXPECT_EQ(reserved.take_slot(), 12u);
}

TEST(NetPool, HalvesReproduceThePiece) {
    for (const NetShape shape : {NetShape{4, 3, 3}, NetShape{3, 4, 4}}) {
        for (const bool along_rows : {true, false}) {
            const std::vector<double> original = random_net(shape, 7 + shape.dim);
            NetPool pool(shape.length());
            const std::size_t slot = pool.take_slot();
            std::copy(original.begin(), original.end(), pool.net(slot).begin());
            const std::size_t upper = pool.halve(slot, shape, along_rows);
            for (double s = 0.0; s <= 1.0; s += 0.125) {
                for (double t = 0.0; t <= 1.0; t += 0.25) {
                    const Point3D low = bezier_point(pool.net(slot), shape, s, t);
                    const Point3D high = bezier_point(pool.net(upper), shape, s, t);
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

}  // namespace
}  // namespace tavrilon
