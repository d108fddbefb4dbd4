// The results of the closed-form intersections that involve a curve: an empty
// hit list is Empty, hits sort in the IEEE total order, the exchanged pair
// swaps parameters and sorts again; and the kind words of every record.

#include <gtest/gtest.h>

#include <cmath>

#include "intersect/closed_form/curve_results.hpp"
#include "intersect/closed_form/surface_results.hpp"
#include "intersect_support.hpp"

namespace tavrilon::itest {
namespace {

TEST(HitResults, EmptyListIsEmptyAndOrderIsTotal) {
    EXPECT_EQ(kind_of(points(HitList<ConicSurfaceHit>{})), "empty");
    EXPECT_EQ(kind_of(points(HitList<CurveCurveHit>{})), "empty");
    HitList<ConicSurfaceHit> hits;
    hits.push({0.0, P(1, 0, 0), 1});
    hits.push({-0.0, P(2, 0, 0), 1});
    hits.push({-1.0, P(3, 0, 0), 2});
    const auto sorted = as<isect::Hits<ConicSurfaceHit>>(points(hits)).hits;
    EXPECT_EQ(sorted[0].parameter, -1.0);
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
    EXPECT_EQ(back[0], (CurveCurveHit{2.0, P(2, 0, 0), 1.5, 2}));
    EXPECT_EQ(back[1], (CurveCurveHit{3.0, P(1, 0, 0), 0.5, 1}));
    EXPECT_EQ(swapped(CurveCurveIntersection{isect::Coincident{}}), CurveCurveIntersection{isect::Coincident{}});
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

}  // namespace
}  // namespace tavrilon::itest
