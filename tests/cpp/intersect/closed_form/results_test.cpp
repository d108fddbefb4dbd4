/*
 * Pins how closed-form intersection results are put together: the order hits come out in, the
 * exchange of a pair's two parameters, when a quadratic's answer turns into a touch, and the word
 * a result type carries. Two further tests run whole solvers, on a cone whose apex leaves the
 * double range and on coaxial tori. Several checks compare kind words through kind_of, so a
 * changed word breaks them along with the table of words. The tests share no state and can run in
 * any order.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "intersect/closed_form/curve_results.hpp"
#include "intersect/closed_form/line_quadric.hpp"
#include "intersect/closed_form/torus_surface.hpp"
#include "intersect/closed_form/touching.hpp"
#include "intersect_support.hpp"

namespace tavrilon::itest {
namespace {

using K = QuadraticSolution::Kind;

TEST(HitResults, EmptyListIsEmptyAndOrderIsTotal) {
    EXPECT_EQ(kind_of(points(HitList<ConicSurfaceHit>{})), "empty");
    EXPECT_EQ(kind_of(points(HitList<CurveCurveHit>{})), "empty");
    HitList<ConicSurfaceHit> hits;
    hits.push({0.0, P(1, 0, 0), 1});
    hits.push({-0.0, P(2, 0, 0), 1});
    hits.push({-1.0, P(3, 0, 0), 2});
    const auto sorted = as<isect::Hits<ConicSurfaceHit>>(points(hits)).hits;
    EXPECT_EQ(sorted[0].parameter, -1.0);
    // -0.0 == 0.0 holds, so only the sign bit shows that -0.0, pushed second, sorts ahead of 0.0.
    EXPECT_TRUE(std::signbit(sorted[1].parameter));
    EXPECT_EQ(sorted[1].point, P(2, 0, 0));
    EXPECT_FALSE(std::signbit(sorted[2].parameter));
}

TEST(HitResults, SwappedExchangesParametersAndResorts) {
    HitList<CurveCurveHit> hits;
    hits.push({0.5, P(1, 0, 0), 3.0, 1});
    hits.push({1.5, P(2, 0, 0), 2.0, 2});
    const auto forward = points(hits);
    const auto back = as<isect::Hits<CurveCurveHit>>(swapped(forward)).hits;
    ASSERT_EQ(back.size(), 2u);
    // The hit at (1.5, 2.0) leads after the swap because 2.0 < 3.0, although it came second in the
    // forward order.
    EXPECT_EQ(back[0], (CurveCurveHit{2.0, P(2, 0, 0), 1.5, 2}));
    EXPECT_EQ(back[1], (CurveCurveHit{3.0, P(1, 0, 0), 0.5, 1}));
    EXPECT_EQ(swapped(CurveCurveIntersection{isect::Coincident{}}), CurveCurveIntersection{isect::Coincident{}});
}

// Kind and first value; unused fields hold NaN.
::testing::AssertionResult same(const QuadraticSolution& a, K kind, double first) {
    // NaN equals nothing, so None and Degenerate must match on kind alone; the value passed for
    // them is ignored.
    if (a.kind == kind && (kind == K::None || kind == K::Degenerate || a.first == first)) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "kind " << static_cast<int>(a.kind) << " first " << a.first;
}

TEST(TouchingAt, OnlyTwoRootsOrNoneBecomeTouching) {
    const auto yes = [](double) { return true; };
    const auto no = [](double) { return false; };
    const QuadraticSolution two{K::Two, -1.0, 1.0};
    EXPECT_TRUE(same(touching_at(two, 0.0, yes), K::Touching, 0.0));
    EXPECT_TRUE(same(touching_at(QuadraticSolution{K::None}, 0.5, yes), K::Touching, 0.5));
    EXPECT_TRUE(same(touching_at(two, 0.0, no), K::Two, -1.0));
    // A parameter that is not finite leaves the two roots as they were, even though the predicate
    // accepts everything.
    EXPECT_TRUE(same(touching_at(two, std::numeric_limits<double>::infinity(), yes), K::Two, -1.0));
    EXPECT_TRUE(same(touching_at(two, std::nan(""), yes), K::Two, -1.0));
    EXPECT_TRUE(same(touching_at(QuadraticSolution{K::One, 2.0}, 0.0, yes), K::One, 2.0));
    EXPECT_TRUE(same(touching_at(QuadraticSolution{K::Degenerate}, 0.0, yes), K::Degenerate, 0.0));
}

TEST(KindWords, MatchTheVocabulary) {
    EXPECT_EQ(isect::TwoPoints::kind, "two_points");
    EXPECT_EQ(isect::OnePoint::kind, "one_point");
    EXPECT_EQ(isect::LinesMeet::kind, "point");
    EXPECT_EQ(isect::LinesSkew::kind, "skew");
    EXPECT_EQ(isect::TwoCircles::kind, "two_circles");
    EXPECT_EQ(isect::TangentCircle::kind, "tangent_circle");
    EXPECT_EQ(isect::TwoLines::kind, "two_lines");
    EXPECT_EQ(isect::TangentLine::kind, "tangent_line");
    EXPECT_EQ(isect::TangentPoint::kind, "tangent_point");
    EXPECT_EQ(isect::ApexPoint::kind, "apex_point");
    EXPECT_EQ(isect::NotAnalytic::kind, "not_analytic");
    EXPECT_EQ(isect::Rings::kind, "rings");
}

TEST(OutOfRangeGeometry, FarApexGivesNoNaNs) {
    // The apex lies about 1e300 / tan(1e-11) = 1e311 from the origin, past the largest double
    // (about 1.8e308), so it cannot be held as a finite point.
    const Cone far = cone(P(0, 0, 0), V(0, 0, 1), 1e-11, 1e300);
    EXPECT_EQ(kind_of(intersect(line(P(0, 0, 0), V(1, 0, 0)), far, kTol)), "empty");
    EXPECT_EQ(kind_of(intersect(torus(P(0, 0, 0), V(0, 0, 1), 3, 1), far, kTol)), "not_analytic");
}

TEST(TorusTorus, OneRingTangentRingAndEmpty) {
    const Torus t = torus(P(0, 0, 0), V(0, 0, 1), 3.0, 1.0);
    // Equal major radii, tubes touching one above the other.
    const auto touch = as<isect::TangentCircle>(intersect(t, torus(P(0, 0, 2), V(0, 0, 1), 3.0, 1.0), kTol));
    EXPECT_NEAR(touch.circle.center().z, 1.0, 1e-9);
    EXPECT_NEAR(touch.circle.radius(), 3.0, 1e-9);
    EXPECT_EQ(kind_of(intersect(t, torus(P(0, 0, 3), V(0, 0, 1), 3.0, 1.0), kTol)), "empty");
    // Both tubes share the centre circle of radius 3, so the 0.5 tube runs inside the 1.0 tube
    // with a gap of 0.5 and never meets it.
    EXPECT_EQ(kind_of(intersect(t, torus(P(0, 0, 0), V(0, 0, 1), 3.0, 0.5), kTol)), "empty");
    // Different major radii, tubes side by side touching on the equator.
    const auto side = intersect(t, torus(P(0, 0, 0), V(0, 0, 1), 5.0, 1.0), kTol);
    EXPECT_EQ(kind_of(side), "tangent_circle");
}

}  // namespace
}  // namespace tavrilon::itest
