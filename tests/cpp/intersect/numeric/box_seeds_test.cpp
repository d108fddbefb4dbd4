// Seed pairs of the numeric curve–curve search: grid minima of the sampled
// distance and the seeds of each finite end.

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "intersect/numeric/box_seeds.hpp"
#include "intersect/numeric/param_domain.hpp"
#include "numeric_support.hpp"

namespace tavrilon::itest {
namespace {

const Circle3D kUnitCircle = circle(P(0, 0, 0), V(0, 0, 1), 1.0);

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

}  // namespace
}  // namespace tavrilon::itest
