// Pairs of pieces of two B-spline surfaces that may meet: apart, touching
// boxes, transversal crossings, coincident pieces dropped, leaves handed
// over as accepted with their nets, and leaves that cover their ranges.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "intersect/marching/patch_pairs.hpp"
#include "marching_support.hpp"

namespace tavrilon::itest {
namespace {

TEST(PatchPairs, FarApartBoxesGiveNoPair) {
    const BSplineSurface far = bilinear(P(0, 0, 1), P(0, 1, 1), P(1, 0, 1), P(1, 1, 1));
    const BSplineSurface low = bilinear(P(0, 0, 0), P(0, 1, 0), P(1, 0, 0), P(1, 1, 0));
    const PatchPairs pairs = patch_pairs(far, low, kTol);
    EXPECT_TRUE(pairs.leaves.empty());
    EXPECT_TRUE(pairs.complete);
}

TEST(PatchPairs, BoxesExactlyConfusionApartStillPair) {
    const double c = 0.125;  // exact in binary
    const Tolerance tol{c, 1e-12, 1e-9};
    const BSplineSurface low = bilinear(P(0, 0, 0), P(0, 1, 0), P(1, 0, 0), P(1, 1, 0));
    const BSplineSurface wall = bilinear(P(0, 0.5, c), P(0, 0.5, 1), P(1, 0.5, c), P(1, 0.5, 1));
    EXPECT_FALSE(patch_pairs(low, wall, tol).leaves.empty());
    const BSplineSurface higher = bilinear(P(0, 0.5, 0.25), P(0, 0.5, 1), P(1, 0.5, 0.25), P(1, 0.5, 1));
    EXPECT_TRUE(patch_pairs(low, higher, tol).leaves.empty());
}

TEST(PatchPairs, CrossingSquaresGiveOneTransversalLeaf) {
    const PatchPairs pairs = patch_pairs(square_z0(), square_y0(), kTol);
    ASSERT_EQ(pairs.leaves.size(), 1u);
    EXPECT_TRUE(pairs.complete);
    const PatchPairLeaf& leaf = pairs.leaves[0];
    EXPECT_TRUE(leaf.transversal);
    EXPECT_EQ(leaf.region.min, P(-kConf, -kConf, -kConf));
    EXPECT_EQ(leaf.region.max, P(1 + kConf, kConf, kConf));
    // Accepted unsplit: each piece is its whole square.
    EXPECT_EQ(leaf.a_u, (ParamRange{0.0, 1.0}));
    EXPECT_EQ(leaf.a_v, (ParamRange{0.0, 1.0}));
    EXPECT_EQ(leaf.b_u, (ParamRange{0.0, 1.0}));
    EXPECT_EQ(leaf.b_v, (ParamRange{0.0, 1.0}));
}

TEST(PatchPairs, CoincidentPiecesAreDropped) {
    // The same square twice, and a bicubic wave against its copy raised by
    // 1e-9: every piece of one lies on the other within the confusion, so no
    // pair is kept and the subdivision ends at once.
    const BSplineSurface unit = bilinear(P(0, 0, 0), P(0, 1, 0), P(1, 0, 0), P(1, 1, 0));
    const PatchPairs squares = patch_pairs(unit, unit, kTol);
    EXPECT_TRUE(squares.complete);
    EXPECT_TRUE(squares.leaves.empty());
    std::vector<std::vector<Point3D>> poles(6);
    std::vector<std::vector<Point3D>> raised(6);
    for (int i = 0; i < 6; ++i) {
        for (int j = 0; j < 6; ++j) {
            poles[i].push_back(P(0.8 * i, 0.8 * j, 0.3 * std::sin(1.6 * i) * std::cos(1.6 * j)));
            raised[i].push_back(poles[i].back() + V(0, 0, 1e-9));
        }
    }
    const PatchPairs waves = patch_pairs(spline_surface(3, 3, poles), spline_surface(3, 3, raised), kTol);
    EXPECT_TRUE(waves.complete);
    EXPECT_TRUE(waves.leaves.empty());
}

TEST(PatchPairs, LeavesComeAsTheyAreAcceptedWithTheirNets) {
    // The streamed leaves are the collected ones, in the same order, and the
    // nets handed over are the pieces': their corners lie on the surfaces at
    // the corners of the leaf's ranges.
    const BSplineSurface a = wavy_sheet();
    const BSplineSurface b = second_wavy_sheet();
    const PatchPairs collected = patch_pairs(a, b, kTol);
    std::size_t k = 0;
    const bool complete = for_each_patch_pair(a, b, kTol, [&](const PatchPairLeaf& leaf, const PieceNets& nets) {
        ASSERT_LT(k, collected.leaves.size());
        EXPECT_EQ(leaf.a_u, collected.leaves[k].a_u);
        EXPECT_EQ(leaf.b_v, collected.leaves[k].b_v);
        ++k;
        const Point3D a00 = a.eval_point(leaf.a_u.first, leaf.a_v.first);
        const Point3D b11 = b.eval_point(leaf.b_u.second, leaf.b_v.second);
        EXPECT_LE(distance(nets.a_points.front(), a00), 1e-12);
        EXPECT_LE(distance(nets.b_points.back(), b11), 1e-12);
        EXPECT_EQ(nets.a_points.size(), nets.a_shape.rows * nets.a_shape.cols);
        EXPECT_EQ(nets.b_points.size(), nets.b_shape.rows * nets.b_shape.cols);
    });
    EXPECT_EQ(k, collected.leaves.size());
    EXPECT_EQ(complete, collected.complete);
}

TEST(PatchPairs, LeavesOfTheWavySheetsCoverTheirRanges) {
    const BSplineSurface a = wavy_sheet();
    const BSplineSurface b = second_wavy_sheet();
    const PatchPairs pairs = patch_pairs(a, b, kTol);
    EXPECT_TRUE(pairs.complete);
    ASSERT_FALSE(pairs.leaves.empty());
    for (const PatchPairLeaf& leaf : pairs.leaves) {
        EXPECT_LT(leaf.a_u.first, leaf.a_u.second);
        EXPECT_LT(leaf.b_v.first, leaf.b_v.second);
        EXPECT_LE(leaf.region.min.x, leaf.region.max.x);
    }
}

}  // namespace
}  // namespace tavrilon::itest
