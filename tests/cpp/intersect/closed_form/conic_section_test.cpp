// The steps the conic–surface solvers share: the seam snap of an angle
// parameter, the tolerance a candidate point is judged by (raised with the
// size of its coordinates), the roots in u = e^t turned into hyperbola
// parameters, the verification that keeps only candidates on the surface,
// and the circle's own result.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "intersect/closed_form/conic_section.hpp"
#include "intersect_support.hpp"

namespace tavrilon::itest {
namespace {

using namespace conic_section;

TEST(ConicSection, AngleSnapsToZeroOnlyWithinConfusionOfArcBeforeTheSeam) {
    for (const double r : {1e-3, 1.0, 250.0}) {
        const Circle3D c = circle(P(0, 0, 0), V(0, 0, 1), r);
        EXPECT_EQ(snap_angle(c, kTwoPi - 0.5 * kConf / r, kTol), 0.0) << r;
        const double outside = kTwoPi - 2.0 * kConf / r;
        EXPECT_EQ(snap_angle(c, outside, kTol), outside) << r;
        // Whole turns come off first.
        EXPECT_NEAR(snap_angle(c, -0.25, kTol), kTwoPi - 0.25, 1e-15) << r;
        EXPECT_NEAR(snap_angle(c, 3.0 * kTwoPi + 1.0, kTol), 1.0, 1e-14) << r;
        EXPECT_EQ(snap_angle(c, -0.5 * kConf / r, kTol), 0.0) << r;
    }
}

TEST(ConicSection, PointToleranceGrowsWithTheCoordinatesOnly) {
    const Tolerance raised = point_tolerance(P(0, -1e12, 3), kTol);
    EXPECT_EQ(raised.confusion, 0x1p-48 * 1e12);
    EXPECT_EQ(raised.angular, kTol.angular);
    EXPECT_EQ(raised.parametric, kTol.parametric);
    EXPECT_EQ(point_tolerance(P(1, 2, 3), kTol).confusion, kConf);
    EXPECT_EQ(point_tolerance(P(std::nan(""), 1, 1), kTol).confusion, kConf);
}

TEST(ConicSection, OnlyPositiveRootsInTheExponentialBecomeParameters) {
    Candidates in;
    in.push({-1.0, 1});
    in.push({0.0, 1});
    in.push({1.0, 2});
    in.push({std::exp(1.5), 1});
    const Candidates out = branch_candidates(in);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0], (RealRoot{0.0, 2}));
    EXPECT_NEAR(out[1].value, 1.5, 1e-15);
    EXPECT_EQ(out[1].multiplicity, 1u);

    std::vector<double> asked;
    auto accept = [&](double t) {
        asked.push_back(t);
        return true;
    };
    auto in_u = in_exponential(accept);
    EXPECT_FALSE(in_u(0.0));
    EXPECT_FALSE(in_u(-2.0));
    EXPECT_FALSE(in_u(INFINITY));
    EXPECT_FALSE(in_u(std::nan("")));
    EXPECT_TRUE(asked.empty()) << "no parameter exists for these";
    EXPECT_TRUE(in_u(std::exp(-0.75)));
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_NEAR(asked[0], -0.75, 1e-15);
}

TEST(ConicSection, VerifiedKeepsCandidatesOnTheSurfaceWrappedAndSorted) {
    // The unit circle about z meets the plane x = 0 at π/2 and 3π/2.
    const Circle3D c = circle(P(0, 0, 0), V(0, 0, 1), 1.0);
    const Plane pl = plane(P(0, 0, 0), V(1, 0, 0));
    Candidates candidates;
    candidates.push({-kPi / 2, 1});  // 3π/2 a turn back
    candidates.push({0.3, 1});       // off the plane
    candidates.push({kPi / 2, 2});
    const auto hits = as<intersection::Hits<ConicSurfaceHit>>(verified(c, pl, candidates, kTol)).hits;
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_EQ(hits[0].parameter, kPi / 2);
    EXPECT_EQ(hits[0].multiplicity, 2u);
    EXPECT_NEAR(hits[1].parameter, 3 * kPi / 2, 1e-15);
    EXPECT_EQ(hits[1].multiplicity, 1u);
    for (const ConicSurfaceHit& h : hits) {
        EXPECT_EQ(h.point, c.eval_point(h.parameter == kPi / 2 ? kPi / 2 : -kPi / 2));
        EXPECT_LE(std::fabs(h.point.x), kConf);
    }
    Candidates none;
    none.push({0.3, 1});
    EXPECT_EQ(kind_of(verified(c, pl, none, kTol)), "empty");
}

TEST(ConicSection, FarPointsAreJudgedAtWhatTheirCoordinatesResolve) {
    // A point of an ellipse 1e-6 off the plane: taken where its coordinates
    // are near 1e12 (doubles there resolve about 1e-4), rejected near 1.
    const Plane pl = plane(P(0, 0, 0), V(0, 0, 1));
    for (const double x : {1.0, 1e12}) {
        const Ellipse3D e = ellipse(P(x, 0, 1e-6 - 2.0), V(0, 1, 0), V(0, 0, 1), 2.0, 1.0);
        Candidates one;
        one.push({0.0, 1});
        const auto r = verified(e, pl, one, kTol);
        EXPECT_EQ(kind_of(r), x > 1.0 ? "hits" : "empty") << x;
    }
}

TEST(ConicSection, CircleResultMapsLyingOnTheSurfaceToTheCircle) {
    const Circle3D c = circle(P(1, 2, 3), V(0, 1, 0), 2.0);
    EXPECT_EQ(as<intersection::Circle>(as_circle_result(c, intersection::Coincident{})).circle, c);
    HitList<ConicSurfaceHit> hits;
    hits.push({0.5, c.eval_point(0.5), 1});
    const CircleSurfaceIntersection r = as_circle_result(c, intersection::Hits<ConicSurfaceHit>{hits});
    EXPECT_EQ(as<intersection::Hits<ConicSurfaceHit>>(r).hits, hits);
    EXPECT_EQ(kind_of(as_circle_result(c, intersection::Empty{})), "empty");
}

}  // namespace
}  // namespace tavrilon::itest
