// The store of traced fragments: arc length and bulge of a step, segments
// found near a point, fragments linked into chains (planned without copying
// their points), runs lying on others left out or spliced in, crossings of a
// parameter line.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "allocation_count.hpp"
#include "intersect/marching/traced_curves.hpp"
#include "marching_support.hpp"
#include "values/internal_failure.hpp"

namespace tavrilon::itest {
namespace {

// Traced points along the circle of radius r about the z axis in z = 0, from
// angle `from` by `step` radians, tangents along the circle.
std::vector<TracedPoint> arc(double r, double from, double step, std::size_t count) {
    std::vector<TracedPoint> points;
    for (std::size_t k = 0; k < count; ++k) {
        const double t = from + step * static_cast<double>(k);
        const double sign = step > 0.0 ? 1.0 : -1.0;
        points.push_back({P(r * std::cos(t), r * std::sin(t), 0.0),
                          {t, 0.0, 0.0, 0.0},
                          V(-std::sin(t) * sign, std::cos(t) * sign, 0.0)});
    }
    return points;
}

TEST(TracedCurves, DistanceToTheHermiteArcOfAStep) {
    // Against dense samples of the cubic Hermite arc (end tangents scaled
    // to the arc length), from points beside a step of a quarter circle and
    // beyond its ends (where the nearest point is an end).
    const std::vector<TracedPoint> p = arc(1.5, 0.2, 1.1, 2);
    const double length = arc_between(p[0], p[1]);
    const auto hermite = [&](double t) {
        const double h00 = 2 * t * t * t - 3 * t * t + 1;
        const double h10 = t * t * t - 2 * t * t + t;
        const double h01 = -2 * t * t * t + 3 * t * t;
        const double h11 = t * t * t - t * t;
        return p[0].point + (p[1].point - p[0].point) * h01 + p[0].tangent * (h10 * length) +
               p[1].tangent * (h11 * length) + (p[0].point - p[0].point) * h00;
    };
    Random rng(11);
    for (int k = 0; k < 200; ++k) {
        const Point3D x = hermite(rng.uniform(-0.2, 1.2)) +
                          V(rng.uniform(-0.2, 0.2), rng.uniform(-0.2, 0.2), rng.uniform(-0.2, 0.2));
        double best = 1e300;
        for (int i = 0; i <= 20000; ++i) best = std::min(best, distance(x, hermite(i / 20000.0)));
        EXPECT_NEAR(distance_to_arc(x, p[0], p[1]), best, 1e-6) << k;
    }
}

TEST(TracedCurves, OffsetsCountByTheirPartsAlongTheNormals) {
    // Surfaces crossing at a small angle along x: an offset along the band
    // between them counts for a tenth of its length; along either normal,
    // fully; along the curve, not at all. Without normals, the part across
    // the tangent.
    const double s = 1e-3;
    const TracedPoint p{P(0, 0, 0), {}, V(1, 0, 0), true, false, s, V(0, 0, 1), V(0, -s, std::sqrt(1 - s * s))};
    EXPECT_NEAR(off_surfaces(p, V(0, 1e-4, 0)), 1e-5, 1e-12);
    EXPECT_NEAR(off_surfaces(p, V(0, 0, 2e-7)), 2e-7, 1e-15);
    EXPECT_EQ(off_surfaces(p, V(5.0, 0, 0)), 0.0);
    const TracedPoint bare{P(0, 0, 0), {}, V(1, 0, 0)};
    EXPECT_NEAR(off_surfaces(bare, V(5.0, 3e-7, 4e-7)), 5e-7, 1e-15);
}

TEST(TracedCurves, ArcLengthAndBulgeOfACircularStep) {
    const std::vector<TracedPoint> p = arc(2.0, 0.0, 0.3, 2);
    EXPECT_NEAR(arc_between(p[0], p[1]), 0.6, 1e-14);
    // Twice the sagitta 2·(1 − cos 0.15).
    EXPECT_NEAR(bulge_allowance(p[0], p[1]), 2.0 * 2.0 * (1.0 - std::cos(0.15)), 1e-4);
    EXPECT_NEAR(angle_to(V(1, 0, 0), V(0, 3, 0)), kPi / 2, 1e-15);
    EXPECT_EQ(angle_to(V(1, 0, 0), V(0, 0, 0)), 0.0);
    // Small angles by a series, others by atan2.
    for (const double a : {1e-9, 0.03, 0.0995, 0.1005, 0.7, 2.5, 3.1}) {
        EXPECT_NEAR(angle_to(V(1, 0, 0), V(2.0 * std::cos(a), 2.0 * std::sin(a), 0.0)), a, 1e-11 * a) << a;
    }
}

TEST(TracedCurves, PointsNearASegmentFindItWithinItsBulge) {
    TracedCurves store(1.0, 1e-6);
    store.add(arc(1.0, 0.0, 0.1, 11));
    std::vector<TracedSegment> found;
    // On the circle between points 3 and 4: within that chord's bulge.
    store.near(P(std::cos(0.35), std::sin(0.35), 0.0), [&](TracedSegment s) { found.push_back(s); });
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].fragment, 0u);
    EXPECT_EQ(found[0].index, 3u);
    found.clear();
    store.near(P(1.01 * std::cos(0.35), 1.01 * std::sin(0.35), 0.0), [&](TracedSegment s) { found.push_back(s); });
    EXPECT_TRUE(found.empty());
}

TEST(TracedCurves, AFinerQueryGridFindsTheSameSegments) {
    // Short steps round circles of radius 1 and 1.001, and a few long ones
    // crossing at a small angle (a wide band, filed coarsely): near every
    // probe, the store with a query grid of a hundredth of its cells finds
    // what the store without one finds.
    std::vector<std::vector<TracedPoint>> walks{arc(1.0, 0.0, 1e-3, 3000), arc(1.001, 1.0, -1e-3, 2000),
                                                arc(1.0005, 0.0, 0.3, 10)};
    for (TracedPoint& p : walks[2]) p.crossing = 1e-4;
    TracedCurves coarse(1.0, 1e-6, 1e-5);
    TracedCurves fine(1.0, 1e-6, 1e-5, 0.01);
    for (const std::vector<TracedPoint>& w : walks) {
        coarse.add(w);
        fine.add(w);
    }
    const auto found = [](const TracedCurves& store, Point3D p) {
        std::vector<std::pair<std::size_t, std::size_t>> out;
        store.near(p, [&](TracedSegment s) { out.emplace_back(s.fragment, s.index); });
        std::sort(out.begin(), out.end());
        return out;
    };
    std::size_t hits = 0;
    for (int k = 0; k < 2000; ++k) {
        const double t = 3.2 * k / 2000.0;
        for (const double r : {0.9999, 1.0, 1.0004, 1.0006, 1.001, 1.002}) {
            const Point3D p{r * std::cos(t), r * std::sin(t), 0.0};
            const auto want = found(coarse, p);
            EXPECT_EQ(found(fine, p), want) << t << " " << r;
            hits += want.size();
        }
    }
    EXPECT_GT(hits, 10000u);
}

TEST(TracedCurves, LinkedFragmentsBecomeOneChainEachWay) {
    TracedCurves store(1.0, 1e-6);
    // A loop of four fragments given in a muddled order: 0 runs forward
    // from angle 0, 1 backward from angle 0, 2 forward from angle 3 to
    // the end of 0's ... and 3 a separate arc.
    const std::size_t f0 = store.add(arc(1.0, 0.0, 0.5, 4));    // 0 .. 1.5
    const std::size_t f1 = store.add(arc(1.0, 0.0, -0.5, 4));   // 0 .. -1.5
    const std::size_t f2 = store.add(arc(1.0, 3.0, -0.5, 4));   // 3 .. 1.5
    const std::size_t f3 = store.add(arc(5.0, 0.0, 0.1, 3));
    const std::size_t f4 = store.add(arc(1.0, 3.0, 0.5, 4));    // 3 .. 4.5 = -1.78
    store.link({f0, 0}, {f1, 0});
    store.link({f0, 1}, {f2, 1});
    store.link({f2, 0}, {f4, 0});
    const std::vector<Chain> open = chains_of(store);
    // Fragments 1, 0, 2 reversed, 4 form one arc; 3 stays alone; the chain
    // holding fragment 0 comes first.
    ASSERT_EQ(open.size(), 2u);
    EXPECT_FALSE(open[0].closed);
    EXPECT_EQ(open[0].points.size(), 16u);
    EXPECT_EQ(open[0].points.front().point, arc(1.0, -1.5, 0.5, 1)[0].point);
    EXPECT_EQ(open[0].points.back().point, arc(1.0, 4.5, 0.5, 1)[0].point);
    for (std::size_t k = 1; k < open[0].points.size(); ++k) {
        // Every tangent runs the way the chain goes.
        const Vector3D step = open[0].points[k].point - open[0].points[k - 1].point;
        EXPECT_GE(dot(step, open[0].points[k].tangent), 0.0) << k;
    }
    EXPECT_EQ(open[1].points.size(), 3u);
    // Closing the gap from fragment 4 to fragment 1 makes a loop.
    store.link({f4, 1}, {f1, 1});
    const std::vector<Chain> loop = chains_of(store);
    ASSERT_EQ(loop.size(), 2u);
    EXPECT_TRUE(loop[0].closed);
    EXPECT_EQ(loop[0].points.size(), 16u);
    EXPECT_THROW(store.link({f3, 0}, {f0, 0}), InternalFailure);
    EXPECT_THROW(store.link({f3, 0}, {f3, 0}), InternalFailure);
}

TEST(TracedCurves, ChainsArePlannedWithoutCopyingTheirPoints) {
    // Two walks of 2000 points from one seed and a loop of one: the plans
    // take memory for their runs only; each chain, gathered when it is
    // fitted, holds its points and no more.
    TracedCurves store(1.0, 1e-6);
    const std::size_t count = 2000;
    const std::size_t f0 = store.add(arc(1.0, 0.0, 1e-3, count));
    const std::size_t f1 = store.add(arc(1.0, 0.0, -1e-3, count));
    const std::size_t f2 = store.add(arc(5.0, 0.0, kTwoPi / static_cast<double>(count), count));
    store.link({f0, 0}, {f1, 0});
    store.link({f2, 0}, {f2, 1});
    reset_peak_bytes();
    const long long before = bytes_in_use();
    const std::vector<ChainPlan> plans = store.chain_plans();
    EXPECT_LT(peak_bytes() - before, static_cast<long long>(count * sizeof(TracedPoint) / 10));
    const std::vector<Chain> chains = chains_of(store);
    ASSERT_EQ(plans.size(), 2u);
    ASSERT_EQ(chains.size(), 2u);
    for (std::size_t k = 0; k < plans.size(); ++k) {
        const Chain gathered = store.gather(plans[k]);
        EXPECT_EQ(gathered.closed, chains[k].closed);
        EXPECT_EQ(gathered.points.capacity(), gathered.points.size());
        ASSERT_EQ(gathered.points.size(), chains[k].points.size());
        for (std::size_t i = 0; i < gathered.points.size(); ++i) {
            EXPECT_EQ(gathered.points[i].point, chains[k].points[i].point);
            EXPECT_EQ(gathered.points[i].tangent, chains[k].points[i].tangent);
        }
    }
    EXPECT_EQ(chains[0].points.size(), 2 * count);
    EXPECT_TRUE(chains[1].closed);
}

TEST(TracedCurves, ALoopOfOneFragment) {
    TracedCurves store(1.0, 1e-6);
    std::vector<TracedPoint> round = arc(1.0, 0.0, kTwoPi / 8, 9);
    const std::size_t f = store.add(std::move(round));
    store.link({f, 0}, {f, 1});
    const std::vector<Chain> chains = chains_of(store);
    ASSERT_EQ(chains.size(), 1u);
    EXPECT_TRUE(chains[0].closed);
    EXPECT_EQ(chains[0].points.size(), 9u);
}

TEST(TracedCurves, AnOpenRunLyingOnAnotherIsLeftOut) {
    TracedCurves store(1.0, 1e-6);
    // A short walk on the unit circle, then the loop traced past it.
    store.add(arc(1.0, 0.2, 0.05, 4));
    const std::size_t loop = store.add(arc(1.0, 0.0, kTwoPi / 64, 65));
    store.link({loop, 0}, {loop, 1});
    // Two walks along the same arc of radius 3: one of them stays.
    store.add(arc(3.0, 0.0, 0.1, 6));
    store.add(arc(3.0, 0.5, -0.1, 6));
    // An arc of radius 2 crossing the circle of radius 3 stays too, though
    // one of its points lies on it.
    std::vector<TracedPoint> across;
    for (const double y : {-3.0, -2.0, -1.0, 0.0}) across.push_back({P(3.0, y, 0.0), {}, V(0, 1, 0)});
    store.add(std::move(across));
    const std::vector<Chain> chains = chains_of(store);
    ASSERT_EQ(chains.size(), 3u);
    EXPECT_TRUE(chains[0].closed);
    EXPECT_EQ(chains[0].points.size(), 65u);
    EXPECT_EQ(chains[1].points.size(), 6u);
    EXPECT_NEAR(std::hypot(chains[1].points[0].point.x, chains[1].points[0].point.y), 3.0, 1e-15);
    EXPECT_EQ(chains[2].points.size(), 4u);
}

TEST(TracedCurves, AnOpenRunOverlappingTheEndOfAnotherIsSplicedIntoIt) {
    // A one-step walk over angles 0 .. 0.8 of the unit circle and a long
    // walk over 0.3 .. 3 that stopped on it: one arc over 0 .. 3, whichever
    // way each walk ran.
    struct Case {
        std::vector<TracedPoint> short_walk;
        std::vector<TracedPoint> long_walk;
    };
    const std::vector<Case> cases{
        {arc(1.0, 0.0, 0.4, 3), arc(1.0, 0.3, 0.1, 28)},
        {arc(1.0, 0.8, -0.4, 3), arc(1.0, 0.3, 0.1, 28)},
        {arc(1.0, 0.0, 0.4, 3), arc(1.0, 3.0, -0.1, 28)},
        {arc(1.0, 0.8, -0.4, 3), arc(1.0, 3.0, -0.1, 28)},
    };
    for (std::size_t c = 0; c < cases.size(); ++c) {
        TracedCurves store(1.0, 1e-6);
        store.add(cases[c].short_walk);
        store.add(cases[c].long_walk);
        const std::vector<Chain> chains = chains_of(store);
        ASSERT_EQ(chains.size(), 1u) << c;
        const std::vector<TracedPoint>& pts = chains[0].points;
        EXPECT_EQ(pts.size(), 29u) << c;
        const double first = std::atan2(pts.front().point.y, pts.front().point.x);
        const double last = std::atan2(pts.back().point.y, pts.back().point.x);
        EXPECT_NEAR(std::min(first, last), 0.0, 1e-12) << c;
        EXPECT_NEAR(std::max(first, last), 3.0, 1e-12) << c;
        for (std::size_t k = 1; k < pts.size(); ++k) {
            // One way along, every tangent with it.
            const Vector3D step = pts[k].point - pts[k - 1].point;
            EXPECT_GT(dot(step, pts[k].tangent), 0.0) << c << " " << k;
        }
    }
}

TEST(TracedCurves, CrossingsOfAParameterLine) {
    // Parameters of the arc's points: (angle, 0, 0, 0).
    TracedCurves store(1.0, 1e-6);
    store.add(arc(1.0, 0.0, 0.1, 11));
    using Range = std::pair<std::size_t, std::pair<double, double>>;
    const std::array<Range, 1> none_other{{{1, {-1.0, 1.0}}}};
    EXPECT_TRUE(store.crosses_line(P(0.5, 0.5, -0.1), P(1.1, 1.1, 0.1), 0, 0.55, none_other));
    // The line angle = 2 is never crossed; nor where parameter 1 must lie in
    // [2, 3].
    EXPECT_FALSE(store.crosses_line(P(-2, -2, -2), P(2, 2, 2), 0, 2.0, none_other));
    const std::array<Range, 1> elsewhere{{{1, {2.0, 3.0}}}};
    EXPECT_FALSE(store.crosses_line(P(0.5, 0.5, -0.1), P(1.1, 1.1, 0.1), 0, 0.55, elsewhere));
    // Only segments filed near the box count.
    EXPECT_FALSE(store.crosses_line(P(10, 10, 10), P(11, 11, 11), 0, 0.55, none_other));
}

}  // namespace
}  // namespace tavrilon::itest
