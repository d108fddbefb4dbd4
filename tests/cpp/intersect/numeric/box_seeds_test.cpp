// Seed pairs of the numeric curve–curve search: grid minima of the sampled
// distance and the seeds of each finite end.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "intersect/numeric/box_seeds.hpp"
#include "intersect/numeric/param_domain.hpp"
#include "numeric_support.hpp"

namespace tavrilon::itest {
namespace {

const Circle3D kUnitCircle = circle(P(0, 0, 0), V(0, 0, 1), 1.0);

// The seeds of two curves, each known straight or not from its domain.
std::vector<SeedPair> box_seeds(const CurveArg& a, const ParamDomain& da, const CurveArg& b, const ParamDomain& db) {
    return tavrilon::box_seeds(a, da, Straight::of(a, da), b, db, Straight::of(b, db), 0.0);
}

TEST(BoxSeedsTest, ClosedCurvesGiveGridSeedsOnlyAndSegmentsAddEndSeeds) {
    const CurveArg a = whole(kUnitCircle);
    const CurveArg b = whole(circle(P(3, 0, 0), V(0, 0, 1), 1.0));
    const std::vector<SeedPair> circles = box_seeds(a, ParamDomain::of(a), b, ParamDomain::of(b));
    EXPECT_FALSE(circles.empty());
    EXPECT_LE(circles.size(), 64u);

    const CurveArg s1 = trimmed(line(P(0, 0, 0), V(1, 0, 0)), 0.0, 1.0);
    const CurveArg s2 = trimmed(line(P(0, 1, 0), V(1, 1, 0)), 0.0, 1.0);
    const ParamDomain d1 = ParamDomain::of(s1);
    const ParamDomain d2 = ParamDomain::of(s2);
    const std::vector<SeedPair> segs = box_seeds(s1, d1, s2, d2);
    const auto with_first = [&](double s) {
        return std::count_if(segs.begin(), segs.end(), [&](const SeedPair& p) { return p[0] == s; });
    };
    const auto with_second = [&](double t) {
        return std::count_if(segs.begin(), segs.end(), [&](const SeedPair& p) { return p[1] == t; });
    };
    EXPECT_GE(with_first(0.0), 1);
    EXPECT_GE(with_first(1.0), 1);
    EXPECT_GE(with_second(0.0), 1);
    EXPECT_GE(with_second(1.0), 1);
    EXPECT_LE(segs.size(), 320u);
}

// Against a straight curve every seed pairs a sample of the curved one with
// its foot on the straight one (clamped into its domain), in the order of the
// arguments, and the nearest point lies within a sample of some seed.
struct StraightSeedCase {
    const char* name;
    CurveArg straight;
    double lo;
    double hi;
    double nearest;  // the curved one's parameter of the nearest pair
};

TEST(BoxSeedsTest, StraightCurveSeedsPairEachProfileMinimumWithItsFoot) {
    const std::vector<StraightSeedCase> cases{
        {"segment beside the quarter point", trimmed(line(P(-5, 3, 0), V(1, 0, 0)), 0.0, 10.0), 0.0, 10.0,
         std::numbers::pi / 2},
        {"segment whose end is nearest", trimmed(line(P(2, 0, 0), V(1, 0, 0)), 0.0, 1.0), 0.0, 1.0, 0.0},
        {"line through the centre", whole(line(P(0, 0, 0), V(0, 1, 0))), -INFINITY, INFINITY, std::numbers::pi / 2},
    };
    const CurveArg c = whole(kUnitCircle);
    const ParamDomain dc = ParamDomain::of(c);
    const double spacing = 2.0 * std::numbers::pi / 64.0;
    for (const StraightSeedCase& k : cases) {
        SCOPED_TRACE(k.name);
        const ParamDomain dl = ParamDomain::of(k.straight);
        for (bool first : {true, false}) {
            const std::vector<SeedPair> seeds = first ? box_seeds(k.straight, dl, c, dc)
                                                      : box_seeds(c, dc, k.straight, dl);
            ASSERT_FALSE(seeds.empty());
            EXPECT_LE(seeds.size(), 128u);
            bool near = false;
            for (const SeedPair& seed : seeds) {
                const double s = first ? seed[0] : seed[1];
                const double t = first ? seed[1] : seed[0];
                const Point3D q = c.eval_point(t);
                const Point3D o = k.straight.eval_point(0.0);
                const Vector3D d = k.straight.eval_derivative(0.0, 1);
                const double foot = std::clamp(dot(q - o, d) / squared_magnitude(d), k.lo, k.hi);
                EXPECT_NEAR(s, foot, 1e-12);
                const double gap = std::abs(std::remainder(t - k.nearest, 2.0 * std::numbers::pi));
                near = near || gap <= spacing;
            }
            EXPECT_TRUE(near);
        }
    }
    // An arc's ends are seeds of their own, each with its foot.
    const CurveArg arc = trimmed(kUnitCircle, 0.5, 2.0);
    const CurveArg segment = trimmed(line(P(-5, 3, 0), V(1, 0, 0)), 0.0, 10.0);
    const std::vector<SeedPair> seeds = box_seeds(segment, ParamDomain::of(segment), arc, ParamDomain::of(arc));
    for (double end : {0.5, 2.0}) {
        EXPECT_TRUE(std::any_of(seeds.begin(), seeds.end(), [&](const SeedPair& p) {
            return p[1] == end && std::abs(p[0] - (5.0 + std::cos(end))) <= 1e-12;
        })) << end;
    }
}

}  // namespace
}  // namespace tavrilon::itest
