// The curve fitting entry points: interpolation, least-squares approximation
// and approximation within a distance bound, checked through the curves they
// build.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "bspline/fitting/interpolation.hpp"
#include "bspline/fitting/knot_placement.hpp"
#include "bspline/fitting/parameters.hpp"
#include "curves/bspline/bspline_fitting.hpp"
#include "fitting_support.hpp"

namespace tavrilon {
namespace {

using E = BSplineConstructionError;
using testing_support::helix_points;
using testing_support::kInf;
using testing_support::kNaN;
using testing_support::random_points;

// The single chord has length 5 and is normalised to 1, so the parameters are 0 and 1 and each end
// knot is doubled for degree 1.
TEST(FittingInterpolation, TwoPointsDegreeOneIsTheSegment) {
    const std::vector<Point3D> pts{{1, 2, 3}, {4, 6, 3}};
    const auto curve = interpolate_curve(pts, 1, Parametrization::Chordal);
    ASSERT_TRUE(curve);
    EXPECT_EQ(std::vector<double>(curve->flat_knots().begin(), curve->flat_knots().end()),
              (std::vector<double>{0, 0, 1, 1}));
    EXPECT_EQ(std::vector<Point3D>(curve->poles().begin(), curve->poles().end()), pts);
    EXPECT_FALSE(curve->is_rational());
    EXPECT_FALSE(curve->is_periodic());
    EXPECT_FALSE(curve->has_span_tree());
}

// At degree 1 each basis function peaks at one knot, so when the knots are the point parameters
// the poles are the points themselves.
TEST(FittingInterpolation, DegreeOneKeepsThePoints) {
    const std::vector<Point3D> pts{{0, 0, 0}, {1, 0, 0}, {1, 2, 0}, {3, 2, 1}};
    const auto curve = interpolate_curve(pts, 1, Parametrization::Centripetal);
    ASSERT_TRUE(curve);
    const auto t = *point_parameters(pts, Parametrization::Centripetal);
    // Within rounding: a basis value r·(1/r) need not be exactly 1.
    ASSERT_EQ(curve->pole_count(), pts.size());
    for (std::size_t i = 0; i < pts.size(); ++i) EXPECT_LT(distance(curve->poles()[i], pts[i]), 1e-15);
    // Exact equality: the parameters are used as knots unchanged, without another rounding step.
    EXPECT_EQ(std::vector<double>(curve->knots().begin(), curve->knots().end()), t);
}

// Four points at degree 3 need 4 + 3 + 1 = 8 flat knots. The two ends take four each, which leaves
// no interior knot.
TEST(FittingInterpolation, PlusOnePointsGiveTheBezierCurve) {
    const std::vector<Point3D> pts{{0, 0, 0}, {1, 2, 0}, {3, 2, 1}, {4, 0, 2}};
    const auto curve = interpolate_curve(pts, 3, Parametrization::Chordal);
    ASSERT_TRUE(curve);
    EXPECT_EQ(std::vector<double>(curve->knots().begin(), curve->knots().end()), (std::vector<double>{0, 1}));
    EXPECT_EQ(std::vector<std::uint32_t>(curve->multiplicities().begin(), curve->multiplicities().end()),
              (std::vector<std::uint32_t>{4, 4}));
    const auto t = *point_parameters(pts, Parametrization::Chordal);
    // Only the end poles lie on the curve, so the fit is checked by evaluating it at the point
    // parameters.
    for (std::size_t i = 0; i < pts.size(); ++i) EXPECT_LT(distance(curve->eval_point(t[i]), pts[i]), 1e-14);
}

// Most inputs break more than one rule, so the expected error shows which check comes first: one
// point with degree 0 reports the point count.
TEST(FittingInterpolation, ChecksInOrder) {
    const std::vector<Point3D> one{{0, 0, 0}};
    const std::vector<Point3D> three{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}};
    const std::vector<Point3D> repeated{{0, 0, 0}, {1, 0, 0}, {1, 0, 0}, {2, 0, 0}};
    const auto c = Parametrization::Centripetal;
    EXPECT_EQ(interpolate_curve(one, 0, c).error(), E::TooFewPoints);
    EXPECT_EQ(interpolate_curve({}, 3, c).error(), E::TooFewPoints);
    EXPECT_EQ(interpolate_curve(three, 0, c).error(), E::DegreeOutOfRange);
    EXPECT_EQ(interpolate_curve(three, 26, c).error(), E::DegreeOutOfRange);
    // Interpolation needs degree + 1 points, so three points allow degree 2 at most.
    EXPECT_EQ(interpolate_curve(three, 3, c).error(), E::DegreeTooHighForPoints);
    // Four points cannot carry degree 4, and that is reported before the repeated point; at degree
    // 3 the repeat is what remains.
    EXPECT_EQ(interpolate_curve(repeated, 4, c).error(), E::DegreeTooHighForPoints);
    EXPECT_EQ(interpolate_curve(repeated, 3, c).error(), E::CoincidentPoints);
}

TEST(FittingInterpolation, VanishingParameterStepIsRefused) {
    // Consecutive points farther apart than 1e-7 whose parameters still
    // coincide: without the check the collocation matrix is singular.
    const std::vector<Point3D> pts{{0, 0, 0}, {1e20, 0, 0}, {1e20, 1e-3, 0}, {2e20, 1e-3, 0}};
    // Near 1e20 neighbouring doubles are thousands apart, so adding the step of 1e-3 changes
    // nothing and the parameters come out as 0, 0.5, 0.5, 1. Square roots turn the steps into
    // about 1e10 and 0.03, which a double can still add.
    EXPECT_EQ(interpolate_curve(pts, 1, Parametrization::Chordal).error(), E::CoincidentPoints);
    EXPECT_EQ(interpolate_curve(pts, 3, Parametrization::Chordal).error(), E::CoincidentPoints);
    // Centripetal steps keep them apart here.
    EXPECT_TRUE(interpolate_curve(pts, 3, Parametrization::Centripetal));
    // The kernel itself refuses such parameters, for every caller.
    const std::vector<double> t{0.0, 0.5, 0.5, 1.0};
    EXPECT_EQ(interpolated(pts, t, 1).error(), E::CoincidentPoints);
    // A parameter that goes backwards is refused with the same error as a repeated one.
    const std::vector<double> backwards{0.0, 0.6, 0.4, 1.0};
    EXPECT_EQ(interpolated(pts, backwards, 2).error(), E::CoincidentPoints);
}

// A non-finite point would give NaN parameters, and so NaN knots that no
// knot vector may hold: it is refused.
TEST(FittingInterpolation, NonFinitePointsAreRefused) {
    const std::vector<Point3D> pts{{0, 0, 0}, {1, 0, 0}, {kNaN, 0, 0}, {3, 1, 0}, {4, 0, kInf}};
    // Five points allow degrees 1 to 4, so the non-finite point is the only defect for each of
    // them.
    for (std::size_t p = 1; p <= 4; ++p) {
        EXPECT_EQ(interpolate_curve(pts, p, Parametrization::Chordal).error(), E::NonFinitePoint) << p;
    }
    // Degree 5 would need six points, and that check comes before the one for finite coordinates.
    EXPECT_EQ(interpolate_curve(pts, 5, Parametrization::Chordal).error(), E::DegreeTooHighForPoints);
}

// Finite points whose steps overflow are fitted on their scaled-down
// parameters: the knots are finite and the curve passes through the points
// that its poles can reach.
TEST(FittingInterpolation, HugeFinitePointsGiveFiniteKnots) {
    // The first step is 3e308 long, beyond the largest double of about 1.8e308, so a plain chord
    // length would be infinite.
    const double big = 1.5e308;
    const std::vector<Point3D> pts{{-big, 0, 0}, {big, 0, 0}, {big, big, 0}, {0, big, 0}};
    const auto curve = interpolate_curve(pts, 1, Parametrization::Chordal);
    ASSERT_TRUE(curve);
    for (const double k : curve->knots()) EXPECT_TRUE(std::isfinite(k));
    // Two interior poles of the degree 1 curve must equal their points exactly, so any scaling may
    // touch the parameters only.
    EXPECT_EQ(curve->poles()[1], pts[1]);
    EXPECT_EQ(curve->poles()[2], pts[2]);
}

TEST(FittingApproximate, ChecksInOrder) {
    const auto pts = helix_points(10);
    std::vector<Point3D> repeated = pts;
    repeated[4] = repeated[3];
    const auto c = Parametrization::Centripetal;
    // One point, degree 0 and no poles are all wrong here; the point count is reported.
    EXPECT_EQ(approximate_curve(std::vector<Point3D>{{0, 0, 0}}, 0, 0, c).error(), E::TooFewPoints);
    EXPECT_EQ(approximate_curve(pts, 0, 0, c).error(), E::DegreeOutOfRange);
    EXPECT_EQ(approximate_curve(pts, 26, 30, c).error(), E::DegreeOutOfRange);
    // A pole count below degree + 1, here 0 or 3 against 4, is reported as a degree that is too
    // high.
    EXPECT_EQ(approximate_curve(pts, 3, 0, c).error(), E::DegreeTooHighForPoints);
    EXPECT_EQ(approximate_curve(pts, 3, 3, c).error(), E::DegreeTooHighForPoints);
    EXPECT_EQ(approximate_curve(pts, 3, 11, c).error(), E::TooManyPoles);
    // The limit on poles is checked before the points are looked at, so neither a repeat nor a NaN
    // changes this answer.
    EXPECT_EQ(approximate_curve(repeated, 3, 11, c).error(), E::TooManyPoles);
    EXPECT_EQ(approximate_curve(repeated, 3, 5, c).error(), E::CoincidentPoints);
    std::vector<Point3D> repeated_with_nan = repeated;
    repeated_with_nan[8].z = kNaN;
    EXPECT_EQ(approximate_curve(repeated_with_nan, 3, 11, c).error(), E::TooManyPoles);
    // With a valid pole count the NaN is reported ahead of the repeated point.
    EXPECT_EQ(approximate_curve(repeated_with_nan, 3, 5, c).error(), E::NonFinitePoint);
    // As many poles as points is the largest count allowed.
    EXPECT_TRUE(approximate_curve(pts, 3, 10, c));
}

TEST(FittingApproximate, SingularSystemIsAPoleCountMismatch) {
    // A step of 2e-7 beside a length of 1e10 vanishes: two parameters are
    // equal, the approximation knots double there, and the pole between them
    // sees no data.
    const std::vector<Point3D> pts{{0, 0, 0}, {5e9, 0, 0}, {5e9, 2e-7, 0}, {1e10, 0, 0}};
    // The step is above the 1e-7 that counts as coincident, so the points pass the checks and the
    // failure only appears in the solve.
    EXPECT_EQ(approximate_curve(pts, 1, 4, Parametrization::Chordal).error(), E::PoleCountMismatch);
    // With one pole fewer the same data leaves each pole determined, so the points themselves are
    // not the obstacle.
    EXPECT_TRUE(approximate_curve(pts, 1, 3, Parametrization::Chordal));
    // Non-finite data is refused before any solve.
    auto bad = helix_points(12);
    bad[5].x = kNaN;
    EXPECT_EQ(approximate_curve(bad, 3, 6, Parametrization::Chordal).error(), E::NonFinitePoint);
}

TEST(FittingApproximate, ShapeOfTheResult) {
    const auto pts = helix_points(50);
    const auto curve = approximate_curve(pts, 3, 12, Parametrization::Chordal);
    ASSERT_TRUE(curve);
    EXPECT_EQ(curve->pole_count(), 12u);
    EXPECT_EQ(curve->degree(), 3u);
    // Multiplicity degree + 1 at both ends makes the curve start and end at its first and last
    // poles.
    EXPECT_EQ(curve->multiplicities().front(), 4u);
    EXPECT_EQ(curve->multiplicities().back(), 4u);
    EXPECT_EQ(curve->bounds(), (Domain{0.0, 1.0}));
    EXPECT_FALSE(curve->is_rational());
    EXPECT_FALSE(curve->has_span_tree());
    // A single Bezier span.
    const auto bezier = approximate_curve(pts, 3, 4, Parametrization::Chordal);
    ASSERT_TRUE(bezier);
    // Four poles at degree 3 use all 8 flat knots at the ends, so only two distinct knots remain.
    EXPECT_EQ(bezier->knots().size(), 2u);
}

TEST(FittingApproximate, CollinearPointsGiveCollinearPoles) {
    std::vector<Point3D> pts;
    for (int i = 0; i < 30; ++i) {
        // The sine shifts each step by at most 0.3, so s still increases and the points are
        // unevenly spaced but in order.
        const double s = i + 0.3 * std::sin(i * 1.0);
        pts.push_back({1 + 2 * s, -1 + s, 3 - 0.5 * s});
    }
    const auto curve = approximate_curve(pts, 3, 7, Parametrization::Chordal);
    ASSERT_TRUE(curve);
    const Vector3D dir{2, 1, -0.5};
    for (const Point3D& q : curve->poles()) {
        // The cross product grows with the distance from the line. The absolute term is needed
        // where a pole coincides with pts[0]: both sides would be zero and the strict comparison
        // would fail.
        EXPECT_LT(magnitude(cross(q - pts[0], dir)), 1e-10 * magnitude(q - pts[0]) + 1e-12);
    }
}

// As in the tests above, doubly wrong inputs fix the order: no points with degree 0 reports the
// points.
TEST(FittingApproximateWithin, ChecksInOrder) {
    const auto pts = helix_points(10);
    std::vector<Point3D> repeated = pts;
    repeated[2] = repeated[1];
    const auto c = Parametrization::Chordal;
    EXPECT_EQ(approximate_curve_within({}, 0, 1.0, c).error(), E::TooFewPoints);
    EXPECT_EQ(approximate_curve_within(pts, 0, 1.0, c).error(), E::DegreeOutOfRange);
    EXPECT_EQ(approximate_curve_within(pts, 26, 1.0, c).error(), E::DegreeOutOfRange);
    EXPECT_EQ(approximate_curve_within(pts, 10, 1.0, c).error(), E::DegreeTooHighForPoints);
    // Ten points allow degree 9 exactly, so the check for repeated points is reached.
    EXPECT_EQ(approximate_curve_within(repeated, 9, 1.0, c).error(), E::CoincidentPoints);
}

TEST(FittingApproximateWithin, OneBezierSpanWhenItFits) {
    // Unevenly spaced points on a line: linear in their chordal parameters.
    std::vector<Point3D> pts;
    for (int i = 0; i < 25; ++i) {
        // Chord lengths along a line are proportional to s, so the points are a linear function of
        // their parameters and one cubic span reproduces them up to rounding.
        const double s = i * i / 24.0;
        pts.push_back({s, 2.0 * s, 1.0 - s});
    }
    const auto curve = approximate_curve_within(pts, 3, 1e-3, Parametrization::Chordal);
    ASSERT_TRUE(curve);
    EXPECT_EQ(curve->pole_count(), 4u);
    EXPECT_EQ(std::vector<double>(curve->flat_knots().begin(), curve->flat_knots().end()), bezier_knots(3));
}

TEST(FittingApproximateWithin, UnreachableBoundGivesTheInterpolatingCurve) {
    const auto pts = random_points(30, 5);
    const auto interpolating = interpolate_curve(pts, 3, Parametrization::Centripetal);
    ASSERT_TRUE(interpolating);
    // No distance is at or below a negative bound, and comparisons with NaN are false, so these
    // bounds have to lead to the fallback.
    for (const double bound : {0.0, -1.0, kNaN}) {
        const auto curve = approximate_curve_within(pts, 3, bound, Parametrization::Centripetal);
        ASSERT_TRUE(curve);
        EXPECT_EQ(curve->pole_count(), 30u);
        // Exact equality requires the fallback to give the same curve as interpolate_curve, down
        // to the knots.
        EXPECT_TRUE(*curve == *interpolating);
    }
}

TEST(FittingApproximateWithin, DegreePlusOnePointsFallBackOnTheBezierThroughThem) {
    const std::vector<Point3D> pts{{0, 0, 0}, {1, 2, 0}, {3, 2, 1}, {4, 0, 2}};
    // The smallest allowed pole count, 4, already equals the number of points, so there is no room
    // to add poles before falling back.
    const auto curve = approximate_curve_within(pts, 3, -1.0, Parametrization::Chordal);
    ASSERT_TRUE(curve);
    EXPECT_EQ(curve->pole_count(), 4u);
    EXPECT_EQ(curve->poles().front(), pts.front());
    EXPECT_EQ(curve->poles().back(), pts.back());
}

TEST(FittingApproximateWithin, VanishingParameterStepRefusedOnlyWhenInterpolating) {
    const std::vector<Point3D> pts{{0, 0, 0}, {1e20, 0, 0}, {1e20, 1e-3, 0}, {2e20, 1e-3, 0}, {3e20, 0, 0}};
    // The negative bound forces the interpolating fallback, where the two parameters that round to
    // the same value are refused.
    EXPECT_EQ(approximate_curve_within(pts, 1, -1.0, Parametrization::Chordal).error(), E::CoincidentPoints);
    // A generous bound is met by least squares, which needs no distinct
    // parameters.
    EXPECT_TRUE(approximate_curve_within(pts, 1, 1e21, Parametrization::Chordal));
}

TEST(FittingApproximateWithin, NonFinitePointsAreRefused) {
    // The points are many and the bad ones lie well inside the list, so checking only the ends
    // would miss them.
    auto pts = helix_points(300);
    pts[100].x = kNaN;
    pts[200].z = std::numeric_limits<double>::infinity();
    EXPECT_EQ(approximate_curve_within(pts, 3, 1e-3, Parametrization::Centripetal).error(), E::NonFinitePoint);
}

TEST(FittingApproximateWithin, StraightLineDegreeOneNeedsTwoPoles) {
    std::vector<Point3D> pts;
    // The squares space the points unevenly along one line, so the fit must follow the chord
    // lengths and not the index.
    for (int i = 0; i < 20; ++i) pts.push_back({1.0 + i * i, 2.0 - 0.5 * i * i, 0.25 * i * i});
    const auto curve = approximate_curve_within(pts, 1, 1e-6, Parametrization::Chordal);
    ASSERT_TRUE(curve);
    // Two is degree + 1, the fewest poles a degree 1 curve can have, so no knot was added.
    EXPECT_EQ(curve->pole_count(), 2u);
}

}  // namespace
}  // namespace tavrilon
