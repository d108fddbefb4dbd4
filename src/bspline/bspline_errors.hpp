#pragma once
// Failures of B-spline construction, fitting and editing. Each value has one
// fixed message, which the Python boundary passes on as a ValueError.

#include <cstdint>
#include <string_view>

#include "values/error_messages.hpp"

namespace tavrilon {

// Construction of knot vectors, curves and surfaces, and all fitting.
enum class BSplineConstructionError : std::uint8_t {
    DegreeOutOfRange,
    TooFewKnots,
    KnotsNotIncreasing,
    MultiplicityTooLarge,
    PeriodicEndsDiffer,
    PoleCountMismatch,
    WeightCountMismatch,
    NonPositiveWeight,
    TooFewPoints,
    DegreeTooHighForPoints,
    CoincidentPoints,
    TooManyPoles,
    NonFinitePoint,
    Count,  // the number of values, not an error
};

inline constexpr ErrorText<BSplineConstructionError> bspline_construction_texts[] = {
    {BSplineConstructionError::DegreeOutOfRange, "degree must be between 1 and 25"},
    {BSplineConstructionError::TooFewKnots, "fewer than two distinct knots"},
    {BSplineConstructionError::KnotsNotIncreasing, "knots are not strictly increasing"},
    {BSplineConstructionError::MultiplicityTooLarge, "a knot multiplicity is too large"},
    {BSplineConstructionError::PeriodicEndsDiffer, "periodic end multiplicities differ"},
    {BSplineConstructionError::PoleCountMismatch, "pole count is inconsistent with knots and multiplicities"},
    {BSplineConstructionError::WeightCountMismatch, "weight count does not match pole count"},
    {BSplineConstructionError::NonPositiveWeight, "a weight is zero or negative"},
    {BSplineConstructionError::TooFewPoints, "interpolation needs at least two points"},
    {BSplineConstructionError::DegreeTooHighForPoints, "interpolation degree exceeds pole count minus one"},
    {BSplineConstructionError::CoincidentPoints, "two consecutive interpolation points coincide"},
    {BSplineConstructionError::TooManyPoles, "more poles requested than data points"},
    {BSplineConstructionError::NonFinitePoint, "a point to fit is not finite"},
};

constexpr std::string_view message(BSplineConstructionError e) noexcept {
    return error_text<bspline_construction_texts>(e);
}

// Knot insertion and refinement.
enum class KnotInsertionError : std::uint8_t {
    NonFiniteKnot,
    KnotOutOfBounds,
    KnotsNotSorted,
    MultiplicityOverflow,
    Count,  // the number of values, not an error
};

inline constexpr ErrorText<KnotInsertionError> knot_insertion_texts[] = {
    {KnotInsertionError::NonFiniteKnot, "a knot to insert is not finite"},
    {KnotInsertionError::KnotOutOfBounds, "a knot to insert is outside the parameter bounds"},
    {KnotInsertionError::KnotsNotSorted, "the knots to insert are not sorted"},
    {KnotInsertionError::MultiplicityOverflow, "a knot multiplicity would exceed its maximum"},
};

constexpr std::string_view message(KnotInsertionError e) noexcept { return error_text<knot_insertion_texts>(e); }

// Knot removal.
enum class KnotRemovalError : std::uint8_t {
    InvalidDeviation,
    NonFiniteKnot,
    KnotNotInterior,
    NotAKnot,
    Count,  // the number of values, not an error
};

inline constexpr ErrorText<KnotRemovalError> knot_removal_texts[] = {
    {KnotRemovalError::InvalidDeviation, "the largest deviation allowed is not a finite non-negative distance"},
    {KnotRemovalError::NonFiniteKnot, "a knot to remove is not finite"},
    {KnotRemovalError::KnotNotInterior, "a knot to remove is not strictly inside the parameter bounds"},
    {KnotRemovalError::NotAKnot, "a knot to remove is not a knot"},
};

constexpr std::string_view message(KnotRemovalError e) noexcept { return error_text<knot_removal_texts>(e); }

// Splitting and extraction.
enum class BSplineSplitError : std::uint8_t {
    NonFiniteParameter,
    ParameterOutOfBounds,
    EmptyPiece,
    RangeExceedsPeriod,
    Count,  // the number of values, not an error
};

inline constexpr ErrorText<BSplineSplitError> bspline_split_texts[] = {
    {BSplineSplitError::NonFiniteParameter, "a parameter is NaN or infinite"},
    {BSplineSplitError::ParameterOutOfBounds, "a parameter is outside the bounds"},
    {BSplineSplitError::EmptyPiece, "a piece would have an empty range"},
    {BSplineSplitError::RangeExceedsPeriod, "the range is longer than the period"},
};

constexpr std::string_view message(BSplineSplitError e) noexcept { return error_text<bspline_split_texts>(e); }

// Degree elevation; its only failure is a degree above the limit.
enum class DegreeElevationError : std::uint8_t {
    DegreeTooHigh,
    Count,  // the number of values, not an error
};

inline constexpr ErrorText<DegreeElevationError> degree_elevation_texts[] = {
    {DegreeElevationError::DegreeTooHigh, "raised degree would exceed 25"},
};

constexpr std::string_view message(DegreeElevationError e) noexcept { return error_text<degree_elevation_texts>(e); }

}  // namespace tavrilon
