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

constexpr std::string_view message(BSplineConstructionError e) noexcept {
    return error_message(e, {
        "degree must be between 1 and 25",
        "fewer than two distinct knots",
        "knots are not strictly increasing",
        "a knot multiplicity is too large",
        "periodic end multiplicities differ",
        "pole count is inconsistent with knots and multiplicities",
        "weight count does not match pole count",
        "a weight is zero or negative",
        "interpolation needs at least two points",
        "interpolation degree exceeds pole count minus one",
        "two consecutive interpolation points coincide",
        "more poles requested than data points",
        "a point to fit is not finite",
    });
}

// Knot insertion and refinement.
enum class KnotInsertionError : std::uint8_t {
    NonFiniteKnot,
    KnotOutOfBounds,
    KnotsNotSorted,
    MultiplicityOverflow,
    Count,  // the number of values, not an error
};

constexpr std::string_view message(KnotInsertionError e) noexcept {
    return error_message(e, {
        "a knot to insert is not finite",
        "a knot to insert is outside the parameter bounds",
        "the knots to insert are not sorted",
        "a knot multiplicity would exceed its maximum",
    });
}

// Knot removal.
enum class KnotRemovalError : std::uint8_t {
    InvalidDeviation,
    NonFiniteKnot,
    KnotNotInterior,
    NotAKnot,
    Count,  // the number of values, not an error
};

constexpr std::string_view message(KnotRemovalError e) noexcept {
    return error_message(e, {
        "the largest deviation allowed is not a finite non-negative distance",
        "a knot to remove is not finite",
        "a knot to remove is not strictly inside the parameter bounds",
        "a knot to remove is not a knot",
    });
}

// Splitting and extraction.
enum class BSplineSplitError : std::uint8_t {
    NonFiniteParameter,
    ParameterOutOfBounds,
    EmptyPiece,
    RangeExceedsPeriod,
    Count,  // the number of values, not an error
};

constexpr std::string_view message(BSplineSplitError e) noexcept {
    return error_message(e, {
        "a parameter is NaN or infinite",
        "a parameter is outside the bounds",
        "a piece would have an empty range",
        "the range is longer than the period",
    });
}

// Degree elevation; its only failure is a degree above the limit.
enum class DegreeElevationError : std::uint8_t {
    DegreeTooHigh,
    Count,  // the number of values, not an error
};

constexpr std::string_view message(DegreeElevationError e) noexcept {
    return error_message(e, {
        "raised degree would exceed 25",
    });
}

}  // namespace tavrilon
