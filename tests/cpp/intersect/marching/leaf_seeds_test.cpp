// The seeds of a pair of pieces from the crossings of their boundary curves,
// less those a traced curve already makes.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "intersect/marching/leaf_seeds.hpp"
#include "intersect/marching/march_limits.hpp"
#include "intersect/marching/marching.hpp"
#include "intersect/marching/patch_pairs.hpp"
#include "intersect/marching/trace_curve.hpp"
#include "marching_support.hpp"

namespace tavrilon::itest {
namespace {

// A sink that keeps every seed.
SeedSink collect(std::vector<ParamQuad>& seeds) {
    return [&seeds](const ParamQuad& q) { seeds.push_back(q); };
}

TEST(LeafSeeds, CrossingsOfTheBoundaryCurves) {
    // The squares z = 0 and y = 0 cross along the x axis from x = 0 to 1:
    // the boundary curves x = 0 and x = 1 of either square meet the other.
    const BSplineSurface a = bilinear(P(0, -1, 0), P(0, 1, 0), P(1, -1, 0), P(1, 1, 0));
    const BSplineSurface b = bilinear(P(0, 0, -1), P(0, 0, 1), P(1, 0, -1), P(1, 0, 1));
    const Surface sa{a};
    const Surface sb{b};
    const MarchLimits limits = march_limits(sa, sb, kTol);
    std::vector<ParamQuad> seeds;
    for_each_patch_pair(a, b, kTol, [&](const PatchPairLeaf& leaf, const PieceNets& nets) {
        EXPECT_TRUE(leaf.transversal);
        leaf_seeds(sa, sb, leaf, nets, limits.confusion, nullptr, collect(seeds));
    });
    ASSERT_FALSE(seeds.empty());
    bool at_0 = false;
    bool at_1 = false;
    for (const ParamQuad& q : seeds) {
        const Point3D p = sa.eval_point(q[0], q[1]);
        EXPECT_LE(distance(p, sb.eval_point(q[2], q[3])), kConf);
        EXPECT_NEAR(p.y, 0.0, kConf);
        at_0 = at_0 || std::abs(p.x) <= kConf;
        at_1 = at_1 || std::abs(p.x - 1.0) <= kConf;
    }
    EXPECT_TRUE(at_0);
    EXPECT_TRUE(at_1);
}

TEST(LeafSeeds, BothArcsOfABentSheetAreSeeded) {
    // A sheet bent down along y (a quadratic in x through z = 0.5, -1.5, 0.5)
    // crosses the plane z = 0 in two lines, x = ±0.7071.
    std::vector<std::vector<Point3D>> poles(3);
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 2; ++j) poles[i].push_back(P(-1.0 + i, -1.0 + 2.0 * j, i == 1 ? -1.5 : 0.5));
    }
    const BSplineSurface bent = spline_surface(2, 1, poles);
    const BSplineSurface flat = bilinear(P(-2, -2, 0), P(-2, 2, 0), P(2, -2, 0), P(2, 2, 0));
    const Surface sa{bent};
    const Surface sb{flat};
    const MarchLimits limits = march_limits(sa, sb, kTol);
    std::vector<ParamQuad> seeds;
    for_each_patch_pair(bent, flat, kTol, [&](const PatchPairLeaf& leaf, const PieceNets& nets) {
        leaf_seeds(sa, sb, leaf, nets, limits.confusion, nullptr, collect(seeds));
    });
    bool left = false;
    bool right = false;
    for (const ParamQuad& q : seeds) {
        const Point3D p = sa.eval_point(q[0], q[1]);
        left = left || std::abs(p.x + std::sqrt(0.5)) <= kConf;
        right = right || std::abs(p.x - std::sqrt(0.5)) <= kConf;
    }
    EXPECT_TRUE(left);
    EXPECT_TRUE(right);
    const std::vector<BSplineCurve3D> curves = marching_intersection(sa, sb, kTol);
    ASSERT_EQ(curves.size(), 2u);
    for (const BSplineCurve3D& c : curves) {
        expect_on_both(c, sa, sb);
        EXPECT_EQ(c.pole_count(), 4u);
    }
}

TEST(LeafSeeds, CrossingsATracedCurveMakesAreLeftOut) {
    // Once the curve from one of their seeds is traced, it makes every
    // boundary crossing there is.
    const BSplineSurface a = square_z0();
    const BSplineSurface b = square_y0();
    const Surface sa{a};
    const Surface sb{b};
    const MarchLimits limits = march_limits(sa, sb, kTol);
    const auto seeds_with = [&](const TracedCurves* traced) {
        std::vector<ParamQuad> seeds;
        for_each_patch_pair(a, b, kTol, [&](const PatchPairLeaf& leaf, const PieceNets& nets) {
            leaf_seeds(sa, sb, leaf, nets, limits.confusion, traced, collect(seeds));
        });
        return seeds;
    };
    const std::vector<ParamQuad> untraced = seeds_with(nullptr);
    ASSERT_FALSE(untraced.empty());
    TracedCurves store(2.0 * limits.longest_step, limits.same_curve());
    EXPECT_EQ(seeds_with(&store).size(), untraced.size()) << "an empty store hides nothing";
    follow_intersection(store, sa, sb, untraced.front(), limits);
    ASSERT_FALSE(store.fragments().empty());
    EXPECT_TRUE(seeds_with(&store).empty());

    // Traced as soon as it is found, the first seed hides the crossings after
    // it in the same pair of pieces.
    TracedCurves at_once(2.0 * limits.longest_step, limits.same_curve());
    std::size_t received = 0;
    for_each_patch_pair(a, b, kTol, [&](const PatchPairLeaf& leaf, const PieceNets& nets) {
        leaf_seeds(sa, sb, leaf, nets, limits.confusion, &at_once, [&](const ParamQuad& q) {
            ++received;
            follow_intersection(at_once, sa, sb, q, limits);
        });
    });
    EXPECT_EQ(received, 1u);
    EXPECT_GT(untraced.size(), 1u);
}

}  // namespace
}  // namespace tavrilon::itest
