// Turning seed pairs into distance minima of two curves: seeds at saddles and
// maxima give nothing else than true minima, seeds inside a domain reach a
// minimum against the ends, a parallel pair's valley becomes one minimum at
// the first curve's base, and extra minima are absorbed only when new.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "intersect/numeric/param_domain.hpp"
#include "intersect/numeric/refine_minima.hpp"
#include "numeric_support.hpp"

namespace tavrilon::itest {
namespace {

std::vector<CurveCurveExtremum> refine(const CurveArg& a, const CurveArg& b, const std::vector<SeedPair>& seeds) {
    return refine_minima(a, ParamDomain::of(a), b, ParamDomain::of(b), seeds, kTol);
}

// Unit circles about (0, 0) and (3, 0): the facing pair (0, π) at distance 1
// is the only minimum; (π, 0) is the maximum, (0, 0) and (π, π) saddles.
TEST(RefineMinimaTest, SaddlesAndMaximaLeadOnlyToTheTrueMinimum) {
    const CurveArg a = whole(circle(P(0, 0, 0), V(0, 0, 1), 1.0));
    const CurveArg b = whole(circle(P(3, 0, 0), V(0, 0, 1), 1.0));
    for (const SeedPair seed : {SeedPair{kPi, 0.0}, SeedPair{0.0, 0.0}, SeedPair{kPi, kPi}, SeedPair{0.4, 2.5},
                                SeedPair{6.0, 3.5}}) {
        for (const CurveCurveExtremum& e : refine(a, b, {seed})) {
            EXPECT_NEAR(e.distance, 1.0, 1e-12) << seed[0] << ", " << seed[1];
            EXPECT_NEAR(std::remainder(e.first_param, kTwoPi), 0.0, 1e-7) << seed[0] << ", " << seed[1];
            EXPECT_NEAR(e.second_param, kPi, 1e-7) << seed[0] << ", " << seed[1];
        }
    }
    const std::vector<CurveCurveExtremum> found = refine(a, b, {{0.4, 2.5}, {6.0, 3.5}});
    ASSERT_EQ(found.size(), 1u);
}

// Two segments whose nearest points are an end of each, (1, 0, 0) and
// (2, 1, 0); and a segment whose end is nearest to the inside of the other.
TEST(RefineMinimaTest, SeedsInsideReachMinimaAgainstTheEnds) {
    const CurveArg a = trimmed(line(P(0, 0, 0), V(1, 0, 0)), 0.0, 1.0);
    const CurveArg b = trimmed(line(P(2, 1, 0), V(1, 1, 0)), 0.0, 2.0);
    const std::vector<CurveCurveExtremum> corner = refine(a, b, {{0.5, 0.5}, {0.1, 1.9}});
    ASSERT_EQ(corner.size(), 1u);
    EXPECT_EQ(corner[0].first_param, 1.0);
    EXPECT_EQ(corner[0].second_param, 0.0);
    EXPECT_NEAR(corner[0].distance, std::sqrt(2.0), 1e-14);

    // a's end (1, 0, 0) against the vertical segment x = 1.5, z = 1.
    const CurveArg c = trimmed(line(P(1.5, 0, 1), V(0, 1, 0)), -1.0, 1.0);
    const std::vector<CurveCurveExtremum> end = refine(a, c, {{0.3, 0.7}});
    ASSERT_EQ(end.size(), 1u);
    EXPECT_EQ(end[0].first_param, 1.0);
    EXPECT_NEAR(end[0].second_param, 0.0, 1e-12);
    EXPECT_NEAR(end[0].distance, std::hypot(0.5, 1.0), 1e-14);
}

// (s, 0, 0) on [0, 1] against (t, 1, 0) on [−0.5, 0.5]: every s = t in the
// overlap is a minimum at distance 1; they collapse to the one at a's base.
TEST(RefineMinimaTest, AParallelPairGivesOneMinimumAtTheFirstCurvesBase) {
    const CurveArg a = trimmed(line(P(0, 0, 0), V(1, 0, 0)), 0.0, 1.0);
    const CurveArg b = trimmed(line(P(0, 1, 0), V(1, 0, 0)), -0.5, 0.5);
    const std::vector<CurveCurveExtremum> found = refine(a, b, {{0.2, 0.2}, {0.3, 0.35}, {0.45, 0.4}, {0.1, 0.0}});
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].first_param, 0.0);
    EXPECT_NEAR(found[0].second_param, 0.0, 1e-12);
    EXPECT_NEAR(found[0].distance, 1.0, 1e-14);
}

TEST(RefineMinimaTest, AbsorbKeepsOnlyNewMinima) {
    // A wave over a segment: two separate minima, at x = 0.25 and x = 0.75.
    const CurveArg a = trimmed(line(P(0, 0, 0), V(1, 0, 0)), 0.0, 1.0);
    const CurveArg b = whole(bspline(2, {P(0, 1, 0), P(0.25, -0.5, 0), P(0.5, 1, 0), P(0.75, -0.5, 0), P(1, 1, 0)},
                                     {0, 0, 0, 0.5, 0.5, 1, 1, 1}));
    const ParamDomain da = ParamDomain::of(a);
    const ParamDomain db = ParamDomain::of(b);
    const std::vector<CurveCurveExtremum> kept = refine_minima(a, da, b, db, std::vector<SeedPair>{{0.2, 0.2}}, kTol);
    ASSERT_EQ(kept.size(), 1u);
    const std::vector<RefinedMinimum> extra =
        refine_candidates(a, da, b, db, std::vector<SeedPair>{{0.26, 0.26}, {0.7, 0.7}}, kTol);
    ASSERT_EQ(extra.size(), 2u);
    const std::vector<CurveCurveExtremum> all = absorb_minima(a, da, b, db, kept, extra, kTol);
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0], kept[0]);
    EXPECT_NEAR(all[0].first_param, 0.25, 1e-12);
    EXPECT_NEAR(all[1].first_param, 0.75, 1e-12);
    EXPECT_LE(all[0].distance, all[1].distance);
}

}  // namespace
}  // namespace tavrilon::itest
