/*
 * Checks two closed-form solvers: a line with a line, and a line with a torus. The line pairs
 * cover each kind of result, then repeat them with gaps so small that their squares vanish. The
 * torus is tested on lines in its equatorial plane, where the hits can be worked out from two
 * circles, and then on random lines, where a dense scan of the signed distance must find no
 * crossing that intersect left out.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "intersect/closed_form/line_line.hpp"
#include "intersect/closed_form/line_torus.hpp"
#include "intersect_support.hpp"

namespace tavrilon::itest {
namespace {

TEST(LineLine, EveryKind) {
    const Line3D a = line(P(1, 2, 3), V(1, 0, 0));
    const auto& m = as<isect::LinesMeet>(intersect(a, line(P(4, -1, 3), V(0, 1, 0)), kTol));
    EXPECT_NEAR(m.s, 3.0, 1e-12);
    EXPECT_NEAR(m.t, 3.0, 1e-12);
    EXPECT_TRUE(near(m.point, P(4, 2, 3), 1e-12));
    EXPECT_EQ(kind_of(intersect(a, line(P(-7, 2, 3), V(-1, 0, 0)), kTol)), "coincident");
    EXPECT_NEAR(as<isect::LinesParallel>(intersect(a, line(P(0, 3, 3), V(1, 0, 0)), kTol)).distance, 1.0, 1e-12);
    // The closest points are (5, 2, 3) and (5, 2, 5), which gives s = 4, t = 2 and a distance of
    // 2.
    const auto& sk = as<isect::LinesSkew>(intersect(a, line(P(5, 0, 5), V(0, 1, 0)), kTol));
    EXPECT_NEAR(sk.s, 4.0, 1e-12);
    EXPECT_NEAR(sk.t, 2.0, 1e-12);
    EXPECT_NEAR(sk.distance, 2.0, 1e-12);
}

// A gap whose square sinks below the normal range is still a gap: with a
// confusion of 0, lines 1e-200 apart are parallel or skew, not coincident or
// meeting.
TEST(LineLine, TinyGapsAreGaps) {
    const Tolerance exact{0.0, 1e-12, 1e-9};
    const Line3D a = line(P(0, 0, 0), V(1, 0, 0));
    EXPECT_EQ(kind_of(intersect(a, line(P(0, 1e-200, 0), V(1, 0, 0)), exact)), "parallel");
    EXPECT_EQ(kind_of(intersect(a, line(P(0, 0, 1e-200), V(0, 1, 0)), exact)), "skew");
    // The second origin is shifted along the first line itself, so the gap across the lines is
    // exactly 0 despite the reversed direction.
    EXPECT_EQ(kind_of(intersect(a, line(P(5e-201, 0, 0), V(-1, 0, 0)), exact)), "coincident");
    EXPECT_EQ(kind_of(intersect(a, line(P(0, 0, 1e-200), V(0, 1, 0)), Tolerance{2e-200, 1e-12, 1e-9})), "point");
}

// ts and mults are read with the same index as the hits, so they must have equal length and follow
// increasing t.
struct TorusCase {
    double offset;                     // distance of the equatorial line from the centre
    std::vector<double> ts;            // expected line parameters (origin at x = -10)
    std::vector<std::uint32_t> mults;  // expected multiplicities
};

class LineTorusEquator : public ::testing::TestWithParam<TorusCase> {};

TEST_P(LineTorusEquator, HitsAndMultiplicities) {
    const TorusCase c = GetParam();
    const Torus t = torus(P(0, 0, 0), V(0, 0, 1), 3.0, 1.0);
    const Line3D l = line(P(-10, c.offset, 0), V(1, 0, 0));
    const auto hits = as<isect::Hits<LineTorusHit>>(intersect(l, t, kTol)).hits;
    // Fatal on a mismatch, since the loop below indexes ts and mults by the number of hits.
    ASSERT_EQ(hits.size(), c.ts.size());
    for (std::size_t i = 0; i < hits.size(); ++i) {
        // The bound is loose because rounding shifts a double root far more than a simple one.
        EXPECT_NEAR(hits[i].t, c.ts[i], 1e-6);
        EXPECT_EQ(hits[i].multiplicity, c.mults[i]);
        EXPECT_LE(surface_distance(t, hits[i].point), kConf);
        EXPECT_TRUE(near(t.eval_point(hits[i].u, hits[i].v), hits[i].point, 1e-6));
    }
}

// The equatorial plane cuts the torus in circles of radius 4 and 2. Offset 0 crosses both, at x =
// ±4 and ±2. Offset 4 touches the outer one at x = 0, a double hit. Offset 2 touches the inner one
// there and crosses the outer one at x = ±√(16 - 4).
INSTANTIATE_TEST_SUITE_P(Offsets, LineTorusEquator,
                         ::testing::Values(TorusCase{0.0, {6, 8, 12, 14}, {1, 1, 1, 1}},
                                           TorusCase{4.0, {10}, {2}},
                                           TorusCase{2.0, {10 - std::sqrt(12.0), 10, 10 + std::sqrt(12.0)}, {1, 2, 1}}));

TEST(LineTorus, AlongTheAxisIsEmpty) {
    const Torus t = torus(P(0, 0, 0), V(0, 0, 1), 3.0, 1.0);
    // The hole has radius 2, so the axis stays clear of the tube.
    EXPECT_EQ(kind_of(intersect(line(P(0, 0, -5), V(0, 0, 1)), t, kTol)), "empty");
}

TEST(LineTorusOracle, RandomLinesMissNoCrossing) {
    Random rng(104);
    for (int i = 0; i < 300; ++i) {
        // The tube radius stays below the smallest ring radius, 1.4 against 1.5, so the torus
        // always has an open hole.
        const Torus t = torus(rng.point(1.0), rng.direction(), rng.uniform(1.5, 4.0), rng.uniform(0.3, 1.4));
        const Line3D l = line(rng.point(3.0), rng.direction());
        const auto r = intersect(l, t, kTol);
        std::vector<double> ts;
        if (const auto* h = std::get_if<isect::Hits<LineTorusHit>>(&r)) {
            for (const LineTorusHit& hit : h->hits) {
                ts.push_back(hit.t);
                EXPECT_LE(surface_distance(t, hit.point), kConf);
            }
            for (std::size_t k = 1; k < ts.size(); ++k) EXPECT_LE(ts[k - 1], ts[k]);
        }
        double prev = signed_distance(t, l.eval_point(-20.0));
        for (int k = 1; k <= 8000; ++k) {
            const double a = -20.0 + 40.0 * (k - 1) / 8000;
            const double b = -20.0 + 40.0 * k / 8000;
            const double cur = signed_distance(t, l.eval_point(b));
            // A touching line gives no sign change, so the scan can only reveal missed crossings;
            // surplus hits are held to the surface by the distance check above.
            if ((prev < 0.0) != (cur < 0.0)) {
                bool found = false;
                // The slack accepts a hit that rounding puts just across the edge of its 0.005
                // wide step.
                for (double x : ts) found = found || (x >= a - 1e-6 && x <= b + 1e-6);
                EXPECT_TRUE(found) << "missed crossing in [" << a << ", " << b << "]";
            }
            prev = cur;
        }
    }
}

}  // namespace
}  // namespace tavrilon::itest
