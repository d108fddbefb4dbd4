// Every error value against its exact text, so that texts reordered against
// their enum fail here (a table of the wrong length does not compile). The
// texts are what Python users see in ValueError.

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string_view>
#include <type_traits>
#include <utility>

#include "bspline/bspline_errors.hpp"
#include "curves/analytic/circle.hpp"
#include "curves/conversion_error.hpp"
#include "curves/analytic/ellipse.hpp"
#include "curves/analytic/hyperbola.hpp"
#include "curves/analytic/line.hpp"
#include "curves/analytic/parabola.hpp"
#include "curves/trimmed_curve.hpp"
#include "discretization/discretization.hpp"
#include "values/frame_error.hpp"
#include "parametrize/closed_form.hpp"
#include "surfaces/analytic/cone.hpp"
#include "surfaces/analytic/cylinder.hpp"
#include "surfaces/analytic/plane.hpp"
#include "surfaces/analytic/sphere.hpp"
#include "surfaces/analytic/torus.hpp"

namespace tavrilon {
namespace {

// One row per value of E: every value listed once, each with its text; the
// sentinel has none. Every error is one byte.
template <class E>
void expect_table(std::initializer_list<std::pair<E, std::string_view>> rows) {
    static_assert(std::is_same_v<std::underlying_type_t<E>, std::uint8_t>);
    EXPECT_EQ(rows.size(), static_cast<std::size_t>(E::Count));
    for (const auto& [e, text] : rows) EXPECT_EQ(message(e), text);
    EXPECT_EQ(message(E::Count), "");
}

TEST(ErrorMessages, BSplineConstruction) {
    using E = BSplineConstructionError;
    expect_table<E>({
        {E::DegreeOutOfRange, "degree must be between 1 and 25"},
        {E::TooFewKnots, "fewer than two distinct knots"},
        {E::KnotsNotIncreasing, "knots are not strictly increasing"},
        {E::MultiplicityTooLarge, "a knot multiplicity is too large"},
        {E::PeriodicEndsDiffer, "periodic end multiplicities differ"},
        {E::PoleCountMismatch, "pole count is inconsistent with knots and multiplicities"},
        {E::WeightCountMismatch, "weight count does not match pole count"},
        {E::NonPositiveWeight, "a weight is zero or negative"},
        {E::TooFewPoints, "interpolation needs at least two points"},
        {E::DegreeTooHighForPoints, "interpolation degree exceeds pole count minus one"},
        {E::CoincidentPoints, "two consecutive interpolation points coincide"},
        {E::TooManyPoles, "more poles requested than data points"},
        {E::NonFinitePoint, "a point to fit is not finite"},
    });
}

TEST(ErrorMessages, KnotInsertion) {
    using E = KnotInsertionError;
    expect_table<E>({
        {E::NonFiniteKnot, "a knot to insert is not finite"},
        {E::KnotOutOfBounds, "a knot to insert is outside the parameter bounds"},
        {E::KnotsNotSorted, "the knots to insert are not sorted"},
        {E::MultiplicityOverflow, "a knot multiplicity would exceed its maximum"},
    });
}

TEST(ErrorMessages, KnotRemoval) {
    using E = KnotRemovalError;
    expect_table<E>({
        {E::InvalidDeviation, "the largest deviation allowed is not a finite non-negative distance"},
        {E::NonFiniteKnot, "a knot to remove is not finite"},
        {E::KnotNotInterior, "a knot to remove is not strictly inside the parameter bounds"},
        {E::NotAKnot, "a knot to remove is not a knot"},
    });
}

TEST(ErrorMessages, BSplineSplit) {
    using E = BSplineSplitError;
    expect_table<E>({
        {E::NonFiniteParameter, "a parameter is NaN or infinite"},
        {E::ParameterOutOfBounds, "a parameter is outside the bounds"},
        {E::EmptyPiece, "a piece would have an empty range"},
        {E::RangeExceedsPeriod, "the range is longer than the period"},
    });
}

TEST(ErrorMessages, DegreeElevation) {
    using E = DegreeElevationError;
    expect_table<E>({
        {E::DegreeTooHigh, "raised degree would exceed 25"},
    });
}

TEST(ErrorMessages, CircleConstruction) {
    using E = CircleConstructionError;
    expect_table<E>({
        {E::NegativeRadius, "radius is negative"},
        {E::NullNormal, "normal has zero length"},
        {E::ConfusedPoints, "the points are confused"},
        {E::CollinearPoints, "the points are collinear"},
        {E::NonFinite, "an input is NaN or infinite"},
    });
}

TEST(ErrorMessages, BSplineConversion) {
    using E = BSplineConversionError;
    expect_table<E>({
        {E::Unbounded, "the curve or surface is unbounded"},
        {E::NotRepresentable, "the B-spline does not fit in f64"},
        {E::InvalidRange, "the parameter range does not fit the surface"},
    });
}

TEST(ErrorMessages, EllipseConstruction) {
    using E = EllipseConstructionError;
    expect_table<E>({
        {E::NonPositiveRadius, "minor radius is not positive"},
        {E::InvertedRadii, "major radius is smaller than minor radius"},
        {E::NullNormal, "normal has zero length"},
        {E::NullAxis, "major-axis point coincides with the center"},
        {E::InvertedAxis, "the two points do not determine a valid axis pair"},
        {E::NonFinite, "an input is NaN or infinite"},
    });
}

TEST(ErrorMessages, HyperbolaConstruction) {
    using E = HyperbolaConstructionError;
    expect_table<E>({
        {E::NonPositiveRadius, "radius is not positive"},
        {E::NullNormal, "normal has zero length"},
        {E::ConfusedPoints, "the points are confused"},
        {E::CollinearPoints, "the points are collinear"},
        {E::NonFinite, "an input is NaN or infinite"},
    });
}

TEST(ErrorMessages, LineConstruction) {
    using E = LineConstructionError;
    expect_table<E>({
        {E::NullDirection, "direction has zero length"},
        {E::ConfusedPoints, "the two points are confused"},
        {E::NonFinite, "an input is NaN or infinite"},
    });
}

TEST(ErrorMessages, ParabolaConstruction) {
    using E = ParabolaConstructionError;
    expect_table<E>({
        {E::NonPositiveFocal, "focal distance is not positive"},
        {E::NullNormal, "normal has zero length"},
        {E::NonFinite, "an input is NaN or infinite"},
    });
}

TEST(ErrorMessages, TrimmedCurveConstruction) {
    using E = TrimmedCurveConstructionError;
    expect_table<E>({
        {E::NonFiniteRange, "a range end is NaN or infinite"},
        {E::InvertedRange, "first is not less than last"},
        {E::RangeOutOfBounds, "the range leaves the basis bounds"},
        {E::RangeExceedsPeriod, "the range is longer than the basis period"},
    });
}

TEST(ErrorMessages, DiscretizationCriteria) {
    using E = DiscretizationCriteriaError;
    expect_table<E>({
        {E::InvalidChordDeviation, "the maximum chord deviation must be positive and finite"},
        {E::InvalidAngleDeviation, "the maximum angle deviation must be positive and finite"},
    });
}

TEST(ErrorMessages, FrameConstruction) {
    using E = FrameConstructionError;
    expect_table<E>({
        {E::NullDirection, "direction has zero length"},
        {E::ParallelDirections, "directions are parallel"},
        {E::NotOrthogonal, "directions are not orthogonal"},
        {E::NonFinite, "a coordinate is NaN or infinite"},
    });
}

TEST(ErrorMessages, Parametrize) {
    using E = ParametrizeError;
    expect_table<E>({
        {E::NoClosedForm, "no closed-form 2D representation exists for this curve/surface pair"},
        {E::NotOnSurface, "the curve does not lie on the surface"},
    });
}

TEST(ErrorMessages, ConeConstruction) {
    using E = ConeConstructionError;
    expect_table<E>({
        {E::NegativeRadius, "radius is negative"},
        {E::AngleOutOfRange, "semi-angle is out of range"},
        {E::ConfusedPoints, "the two points are confused"},
        {E::DegenerateAngle, "semi-angle is null or a right angle"},
        {E::NullDirection, "axis direction has zero length"},
        {E::NonFinite, "an input is NaN or infinite"},
    });
}

TEST(ErrorMessages, CylinderConstruction) {
    using E = CylinderConstructionError;
    expect_table<E>({
        {E::NegativeRadius, "radius is negative"},
        {E::NullDirection, "axis direction has zero length"},
        {E::NonFinite, "an input is NaN or infinite"},
    });
}

TEST(ErrorMessages, PlaneConstruction) {
    using E = PlaneConstructionError;
    expect_table<E>({
        {E::NullNormal, "normal has zero length"},
        {E::ConfusedPoints, "the points are confused"},
        {E::CollinearPoints, "the points are collinear"},
        {E::DegenerateEquation, "the equation is degenerate"},
        {E::NonFinite, "an input is NaN or infinite"},
    });
}

TEST(ErrorMessages, SphereConstruction) {
    using E = SphereConstructionError;
    expect_table<E>({
        {E::NegativeRadius, "radius is negative"},
        {E::NullDirection, "axis direction has zero length"},
        {E::NonFinite, "an input is NaN or infinite"},
    });
}

TEST(ErrorMessages, TorusConstruction) {
    using E = TorusConstructionError;
    expect_table<E>({
        {E::NegativeRadius, "radius is negative"},
        {E::NullNormal, "normal has zero length"},
        {E::NonFinite, "an input is NaN or infinite"},
    });
}

}  // namespace
}  // namespace tavrilon
