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
    // An empty list has to come back as a different alternative, not as a hits record of size
    // zero, and this is checked for both hit types.
    EXPECT_EQ(kind_of(points(HitList<ConicSurfaceHit>{})), "empty");
    EXPECT_EQ(kind_of(points(HitList<CurveCurveHit>{})), "empty");
    HitList<ConicSurfaceHit> hits;
    // Pushed in exactly the reverse of the expected order. 0.0 and -0.0 compare equal under <, so
    // only a total order fixes which of them comes first: -1.0, -0.0, 0.0.
    hits.push({0.0, P(1, 0, 0), 1});
    hits.push({-0.0, P(2, 0, 0), 1});
    hits.push({-1.0, P(3, 0, 0), 2});
    const auto sorted = as<intersection::Hits<ConicSurfaceHit>>(points(hits)).hits;
    EXPECT_EQ(sorted[0].parameter, -1.0);
    // The sign bit is tested because an equality check against 0.0 would accept either zero.
    EXPECT_TRUE(std::signbit(sorted[1].parameter));
    // The point shows that the whole record moved with its parameter.
    EXPECT_EQ(sorted[1].point, P(2, 0, 0));
    EXPECT_FALSE(std::signbit(sorted[2].parameter));
}

TEST(HitResults, SwappedExchangesParametersAndResorts) {
    HitList<CurveCurveHit> hits;
    // The second parameters fall (3.0, 2.0) while the first ones rise (0.5, 1.5), so exchanging
    // them without sorting again would leave 3.0 ahead of 2.0.
    hits.push({0.5, P(1, 0, 0), 3.0, 1});
    hits.push({1.5, P(2, 0, 0), 2.0, 2});
    const auto forward = points(hits);
    const auto back = as<intersection::Hits<CurveCurveHit>>(swapped(forward)).hits;
    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(back[0], (CurveCurveHit{2.0, P(2, 0, 0), 1.5, 2}));
    EXPECT_EQ(back[1], (CurveCurveHit{3.0, P(1, 0, 0), 0.5, 1}));
    // Coincident passes through the exchange unchanged.
    EXPECT_EQ(swapped(CurveCurveIntersection{intersection::Coincident{}}),
              CurveCurveIntersection{intersection::Coincident{}});
}

TEST(KindWords, MatchTheVocabulary) {
    EXPECT_EQ(intersection::TwoPoints::kind, "two_points");
    EXPECT_EQ(intersection::OnePoint::kind, "one_point");
    // The word is not always the type's name in lower case: LinesMeet gives "point" and LinesSkew
    // gives "skew".
    EXPECT_EQ(intersection::LinesMeet::kind, "point");
    EXPECT_EQ(intersection::LinesSkew::kind, "skew");
    EXPECT_EQ(intersection::TwoCircles::kind, "two_circles");
    EXPECT_EQ(intersection::TangentCircle::kind, "tangent_circle");
    EXPECT_EQ(intersection::TwoLines::kind, "two_lines");
    EXPECT_EQ(intersection::TangentLine::kind, "tangent_line");
    EXPECT_EQ(intersection::TangentPoint::kind, "tangent_point");
    EXPECT_EQ(intersection::ApexPoint::kind, "apex_point");
    EXPECT_EQ(intersection::NotAnalytic::kind, "not_analytic");
    EXPECT_EQ(intersection::Rings::kind, "rings");
}

}  // namespace
}  // namespace tavrilon::itest
