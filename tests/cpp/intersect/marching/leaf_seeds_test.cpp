// The seeds of a pair of pieces from the crossings of their boundary curves,
// less those a traced curve already makes.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <vector>

#include "intersect/marching/leaf_seeds.hpp"
#include "intersect/marching/march_limits.hpp"
#include "intersect/marching/marching.hpp"
#include "intersect/marching/patch_pairs.hpp"
#include "intersect/marching/trace_curve.hpp"
#include "marching_support.hpp"
#include "surfaces/bspline/bspline_surface_editing.hpp"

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

// A pair of surfaces whose meeting set is known to be straight segments.
struct SegmentCase {
    const char* name;
    BSplineSurface a;
    BSplineSurface b;
    double confusion;
    std::vector<std::array<Point3D, 2>> branches;
};

// The bilinear 4 x 4 square of z = 0 and its copy turned by `angle` about the
// line y = 2, z = 0: they cross along that line, parting by 2·angle at the
// sides.
SegmentCase shallow_squares(double angle) {
    const auto turned = [&](double x, double y) {
        return P(x, 2.0 + (y - 2.0) * std::cos(angle), (y - 2.0) * std::sin(angle));
    };
    return {"shallow squares",
            bilinear(P(0, 0, 0), P(0, 4, 0), P(4, 0, 0), P(4, 4, 0)),
            bilinear(turned(0, 0), turned(0, 4), turned(4, 0), turned(4, 4)),
            kConf,
            {{P(0, 2, 0), P(4, 2, 0)}}};
}

// The plane z = x over [-1, 1]² against the square of z = 0 of half width e:
// they meet along x = 0 across the small square.
SegmentCase tilted_and_tiny(double e) {
    return {"tilted and tiny", bilinear(P(-1, -1, -1), P(-1, 1, -1), P(1, -1, 1), P(1, 1, 1)),
            bilinear(P(-e, -e, 0), P(-e, e, 0), P(e, -e, 0), P(e, e, 0)), kConf, {{P(0, -e, 0), P(0, e, 0)}}};
}

// The sheet bent down along y (through z = 0.5, -1.5, 0.5 over x = -1, 0, 1)
// against the plane z = 0: two lines x = ±sqrt(1/2).
SegmentCase bent_sheet(double confusion) {
    std::vector<std::vector<Point3D>> poles(3);
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 2; ++j) poles[i].push_back(P(-1.0 + i, -1.0 + 2.0 * j, i == 1 ? -1.5 : 0.5));
    }
    const double x = std::sqrt(0.5);
    return {"bent sheet",
            spline_surface(2, 1, poles),
            bilinear(P(-2, -2, 0), P(-2, 2, 0), P(2, -2, 0), P(2, 2, 0)),
            confusion,
            {{P(-x, -1, 0), P(-x, 1, 0)}, {P(x, -1, 0), P(x, 1, 0)}}};
}

// A rational patch three billion units across whose edge v = 0 runs along
// the x axis from its corner at the origin, rising at 45 degrees from it,
// against the square [0, 3] x [0, 1] of z = 0 (a quadratic in u over uneven
// knots, raised to degree 5 in v and reversed in u): they meet along the
// edge both share, from (0, 0, 0) to (3, 0, 0).
SegmentCase giant_corner() {
    const double g = 1e9;
    const std::vector<std::vector<Point3D>> poles{{P(0, 0, 0), P(0, g, g), P(0, 2 * g, g)},
                                                  {P(g, 0, 0), P(g, g, 0), P(g, 2 * g, g)},
                                                  {P(2 * g, 0, g), P(2 * g, g, 0), P(2 * g, 2 * g, 0)},
                                                  {P(3 * g, 0, 0), P(3 * g, g, 0), P(3 * g, 2 * g, g)}};
    const std::vector<std::vector<double>> weights{
        {2.15, 0.57, 3.05}, {3.02, 4.27, 1.81}, {4.71, 4.29, 4.49}, {0.42, 0.47, 1.22}};
    const BSplineSurface giant = BSplineSurface::make(1, 2, poles, weights, {5.52, 500005.52, 1000005.52, 1500005.52},
                                                      {2, 1, 1, 2}, {0.0, 2.6}, {3, 3}, false, false)
                                     .value();
    const BSplineSurface square =
        BSplineSurface::make(2, 1, {{P(0, 0, 0), P(0, 1, 0)}, {P(1, 0, 0), P(1, 1, 0)}, {P(2, 0, 0), P(2, 1, 0)},
                                    {P(3, 0, 0), P(3, 1, 0)}},
                             {5.55, 6.05, 7.05}, {3, 1, 3}, {0.0, 2e6}, {2, 2}, false, false)
            .value();
    const BSplineSurface raised = elevate_degree(square, SurfaceDirection::V, 4).value();
    return {"giant corner", giant, reversed(raised, SurfaceDirection::U), kConf, {{P(0, 0, 0), P(3, 0, 0)}}};
}

double distance_to_segment(Point3D p, const std::array<Point3D, 2>& s) {
    return TracedCurves::distance_to_segment(p, s[0], s[1]);
}

TEST(LeafSeeds, EachCrossingIsSeededByThePairWhosePiecesHoldIt) {
    // A boundary line of one piece may meet the other surface beyond the
    // pair's pieces: that crossing is the seed of the pair made with the
    // pieces there, not of this one.
    const BSplineSurface a = wavy_sheet();
    const BSplineSurface b = second_wavy_sheet();
    const Surface sa{a};
    const Surface sb{b};
    const MarchLimits limits = march_limits(sa, sb, kTol);
    std::size_t seeds = 0;
    for_each_patch_pair(a, b, kTol, [&](const PatchPairLeaf& leaf, const PieceNets& nets) {
        leaf_seeds(sa, sb, leaf, nets, limits.confusion, nullptr, [&](const ParamQuad& q) {
            ++seeds;
            EXPECT_LE(distance(sa.eval_point(q[0], q[1]), sb.eval_point(q[2], q[3])), kConf);
            const std::array<ParamRange, 4> ranges{leaf.a_u, leaf.a_v, leaf.b_u, leaf.b_v};
            for (std::size_t i = 0; i < 4; ++i) {
                const double sliver = 1e-9 * (ranges[i].second - ranges[i].first);
                EXPECT_GE(q[i], ranges[i].first - sliver);
                EXPECT_LE(q[i], ranges[i].second + sliver);
            }
        });
    });
    EXPECT_GT(seeds, 0u);
}

TEST(LeafSeeds, BothEndsOfEveryBranchAreSeeded) {
    // Every branch here runs from boundary to boundary of the surfaces, so
    // the boundary crossings of the accepted pairs hold both its ends: at any
    // confusion up to a hundredth of the shapes, for a crossing at 1e-5 rad,
    // for shapes a thousand or a billion times apart in size.
    std::vector<SegmentCase> cases;
    for (const double c : {kConf, 1e-3, 1e-2}) cases.push_back(bent_sheet(c));
    cases.push_back(shallow_squares(1e-5));
    cases.push_back(tilted_and_tiny(1e-3));
    cases.push_back(tilted_and_tiny(1e-6));
    cases.push_back(giant_corner());
    for (const SegmentCase& k : cases) {
        SCOPED_TRACE(::testing::Message() << k.name << " at confusion " << k.confusion);
        const Tolerance tol{k.confusion, kTol.angular, kTol.parametric};
        const Surface sa{k.a};
        const Surface sb{k.b};
        const MarchLimits limits = march_limits(sa, sb, tol);
        std::vector<ParamQuad> seeds;
        EXPECT_TRUE(for_each_patch_pair(k.a, k.b, limits.tolerance(tol), [&](const PatchPairLeaf& leaf, const PieceNets& nets) {
            leaf_seeds(sa, sb, leaf, nets, limits.confusion, nullptr, collect(seeds));
        }));
        EXPECT_FALSE(seeds.empty());
        for (const ParamQuad& q : seeds) {
            const Point3D p = sa.eval_point(q[0], q[1]);
            EXPECT_LE(distance(p, sb.eval_point(q[2], q[3])), limits.confusion);
            double nearest = std::numeric_limits<double>::infinity();
            for (const auto& branch : k.branches) nearest = std::min(nearest, distance_to_segment(p, branch));
            EXPECT_LE(nearest, 2.0 * limits.confusion) << "a seed off every branch at " << p.x << " " << p.y << " " << p.z;
        }
        for (const auto& branch : k.branches) {
            for (const Point3D end : branch) {
                double nearest = std::numeric_limits<double>::infinity();
                for (const ParamQuad& q : seeds) nearest = std::min(nearest, distance(sa.eval_point(q[0], q[1]), end));
                EXPECT_LE(nearest, 2.0 * limits.confusion) << "no seed at " << end.x << " " << end.y << " " << end.z;
            }
        }
    }
}

}  // namespace
}  // namespace tavrilon::itest
