#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "curves/trimmed_curve.hpp"
#include "test_support.hpp"

namespace tavrilon {
namespace {

using namespace testing_support;
using E = TrimmedCurveConstructionError;

const Curve3D kCircle{*Circle3D::make({0, 0, 0}, {0, 0, 1}, 2.0)};
const Curve3D kParabola{*Parabola3D::make({0, 0, 0}, {0, 0, 1}, {1, 0, 0}, 1.0)};

TEST(TrimmedCurve, ChecksInOrder) {
    EXPECT_EQ(TrimmedCurve3D::make(kCircle, kNaN, kInf).error(), E::NonFiniteRange);
    EXPECT_EQ(TrimmedCurve3D::make(kCircle, 2.0, 1.0).error(), E::InvertedRange);
    EXPECT_EQ(TrimmedCurve3D::make(kCircle, 1.0, 1.0).error(), E::InvertedRange);
    // A periodic basis: any start, at most one period (with its slack) long.
    EXPECT_TRUE(TrimmedCurve3D::make(kCircle, -100.0, -100.0 + kTwoPi).has_value());
    EXPECT_TRUE(TrimmedCurve3D::make(kCircle, 0.0, kTwoPi * 1.0000000000005).has_value());
    EXPECT_EQ(TrimmedCurve3D::make(kCircle, 0.0, kTwoPi * 1.000000000002).error(), E::RangeExceedsPeriod);
    // Lines and conics without a period: within their bounds (all of them).
    EXPECT_TRUE(TrimmedCurve3D::make(kParabola, -1e300, 1e300).has_value());
}

TEST(TrimmedCurve, SegmentIsParametrisedByArcLength) {
    const auto s = TrimmedCurve3D::segment({1, 2, 3}, {4, 6, 3});
    ASSERT_TRUE(s.has_value());
    EXPECT_EQ(s->bounds(), (Domain{0.0, 5.0}));
    EXPECT_EQ(s->start_point(), (Point3D{1, 2, 3}));
    EXPECT_TRUE(near(s->end_point(), {4, 6, 3}, 1e-15));
    const TrimmedCurve3D general(*s);
    EXPECT_EQ(general.bounds(), s->bounds());
    EXPECT_EQ(TrimmedCurve3D::segment({1, 2, 3}, {1, 2, 3}).error(), LineConstructionError::ConfusedPoints);
    EXPECT_EQ(TrimmedCurve3D::segment({0, 0, kNaN}, {1, 2, 3}).error(), LineConstructionError::NonFinite);
    // A length that overflows cannot bound a range.
    EXPECT_EQ(TrimmedCurve3D::segment({-1e308, 0, 0}, {1e308, 0, 0}).error(), LineConstructionError::NonFinite);
}

TEST(TrimmedCurve, ExtremaAcrossTheSeamAndAtTheEnds) {
    // A quarter of the circle across the seam: from -π/4 to π/4.
    const double q = kTwoPi / 8;
    const TrimmedCurve3D arc = *TrimmedCurve3D::make(kCircle, -q, q);
    // The basis extremum at angle 0 is inside; the far one at π is not, so the
    // two ends come next, the first end before the last one on equal distances.
    const auto list = arc.extrema({3, 0, 0}, Tolerance{});
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].parameter, 0.0);
    EXPECT_EQ(list[0].distance, 1.0);
    EXPECT_EQ(list[1].parameter, -q);
    EXPECT_EQ(list[2].parameter, q);
    EXPECT_NEAR(list[1].distance, list[2].distance, 1e-15);
    // A point nearest an end: the basis extremum moved by a period is reported
    // at or above the first end, and outside the range it is dropped.
    const auto near_end = arc.extrema({0, 5, 0}, Tolerance{});
    ASSERT_EQ(near_end.size(), 2u);
    EXPECT_EQ(near_end[0].parameter, q);
    EXPECT_EQ(arc.project_point({0, 5, 0}, Tolerance{}).parameter, q);
    EXPECT_TRUE(arc.contains({std::sqrt(2.0), -std::sqrt(2.0), 0}, Tolerance{}));
    EXPECT_FALSE(arc.contains({-2, 0, 0}, Tolerance{}));
    EXPECT_TRUE(arc.extrema({kNaN, 0, 0}, Tolerance{}).empty());
    EXPECT_TRUE(std::isnan(arc.project_point({kNaN, 0, 0}, Tolerance{}).distance));
}

TEST(TrimmedCurve, EndsWithinTheParametricToleranceAreNotRepeated) {
    // The basis extremum falls on the first end: it is kept, and the end is
    // not added a second time.
    const TrimmedCurve3D arc = *TrimmedCurve3D::make(kCircle, 0.0, 1.0);
    const auto list = arc.extrema({5, 0, 0}, Tolerance{});
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].parameter, 0.0);
    EXPECT_EQ(list[0].distance, 3.0);
    EXPECT_EQ(list[1].parameter, 1.0);
}

}  // namespace
}  // namespace tavrilon
