#pragma once
// Failures of B-spline construction, fitting and editing. Each value has one
// fixed message, which the Python boundary passes on as a ValueError.

#include <cstdint>
#include <string_view>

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
};

constexpr std::string_view message(BSplineConstructionError e) noexcept {
    switch (e) {
        case BSplineConstructionError::DegreeOutOfRange: return "degree must be between 1 and 25";
        case BSplineConstructionError::TooFewKnots: return "fewer than two distinct knots";
        case BSplineConstructionError::KnotsNotIncreasing: return "knots are not strictly increasing";
        case BSplineConstructionError::MultiplicityTooLarge: return "a knot multiplicity is too large";
        case BSplineConstructionError::PeriodicEndsDiffer: return "periodic end multiplicities differ";
        case BSplineConstructionError::PoleCountMismatch:
            return "pole count is inconsistent with knots and multiplicities";
        case BSplineConstructionError::WeightCountMismatch: return "weight count does not match pole count";
        case BSplineConstructionError::NonPositiveWeight: return "a weight is zero or negative";
        case BSplineConstructionError::TooFewPoints: return "interpolation needs at least two points";
        case BSplineConstructionError::DegreeTooHighForPoints:
            return "interpolation degree exceeds pole count minus one";
        case BSplineConstructionError::CoincidentPoints: return "two consecutive interpolation points coincide";
        case BSplineConstructionError::TooManyPoles: return "more poles requested than data points";
        case BSplineConstructionError::NonFinitePoint: return "a point to fit is not finite";
    }
    return "";
}

constexpr std::string_view name(BSplineConstructionError e) noexcept {
    switch (e) {
        case BSplineConstructionError::DegreeOutOfRange: return "DegreeOutOfRange";
        case BSplineConstructionError::TooFewKnots: return "TooFewKnots";
        case BSplineConstructionError::KnotsNotIncreasing: return "KnotsNotIncreasing";
        case BSplineConstructionError::MultiplicityTooLarge: return "MultiplicityTooLarge";
        case BSplineConstructionError::PeriodicEndsDiffer: return "PeriodicEndsDiffer";
        case BSplineConstructionError::PoleCountMismatch: return "PoleCountMismatch";
        case BSplineConstructionError::WeightCountMismatch: return "WeightCountMismatch";
        case BSplineConstructionError::NonPositiveWeight: return "NonPositiveWeight";
        case BSplineConstructionError::TooFewPoints: return "TooFewPoints";
        case BSplineConstructionError::DegreeTooHighForPoints: return "DegreeTooHighForPoints";
        case BSplineConstructionError::CoincidentPoints: return "CoincidentPoints";
        case BSplineConstructionError::TooManyPoles: return "TooManyPoles";
        case BSplineConstructionError::NonFinitePoint: return "NonFinitePoint";
    }
    return "";
}

// Knot insertion and refinement.
enum class KnotInsertionError : std::uint8_t {
    NonFiniteKnot,
    KnotOutOfBounds,
    KnotsNotSorted,
    MultiplicityOverflow,
};

constexpr std::string_view message(KnotInsertionError e) noexcept {
    switch (e) {
        case KnotInsertionError::NonFiniteKnot: return "a knot to insert is not finite";
        case KnotInsertionError::KnotOutOfBounds: return "a knot to insert is outside the parameter bounds";
        case KnotInsertionError::KnotsNotSorted: return "the knots to insert are not sorted";
        case KnotInsertionError::MultiplicityOverflow: return "a knot multiplicity would exceed its maximum";
    }
    return "";
}

constexpr std::string_view name(KnotInsertionError e) noexcept {
    switch (e) {
        case KnotInsertionError::NonFiniteKnot: return "NonFiniteKnot";
        case KnotInsertionError::KnotOutOfBounds: return "KnotOutOfBounds";
        case KnotInsertionError::KnotsNotSorted: return "KnotsNotSorted";
        case KnotInsertionError::MultiplicityOverflow: return "MultiplicityOverflow";
    }
    return "";
}

// Knot removal.
enum class KnotRemovalError : std::uint8_t {
    InvalidDeviation,
    NonFiniteKnot,
    KnotNotInterior,
    NotAKnot,
};

constexpr std::string_view message(KnotRemovalError e) noexcept {
    switch (e) {
        case KnotRemovalError::InvalidDeviation:
            return "the largest deviation allowed is not a finite non-negative distance";
        case KnotRemovalError::NonFiniteKnot: return "a knot to remove is not finite";
        case KnotRemovalError::KnotNotInterior: return "a knot to remove is not strictly inside the parameter bounds";
        case KnotRemovalError::NotAKnot: return "a knot to remove is not a knot";
    }
    return "";
}

constexpr std::string_view name(KnotRemovalError e) noexcept {
    switch (e) {
        case KnotRemovalError::InvalidDeviation: return "InvalidDeviation";
        case KnotRemovalError::NonFiniteKnot: return "NonFiniteKnot";
        case KnotRemovalError::KnotNotInterior: return "KnotNotInterior";
        case KnotRemovalError::NotAKnot: return "NotAKnot";
    }
    return "";
}

// Splitting and extraction.
enum class BSplineSplitError : std::uint8_t {
    NonFiniteParameter,
    ParameterOutOfBounds,
    EmptyPiece,
    RangeExceedsPeriod,
};

constexpr std::string_view message(BSplineSplitError e) noexcept {
    switch (e) {
        case BSplineSplitError::NonFiniteParameter: return "a parameter is NaN or infinite";
        case BSplineSplitError::ParameterOutOfBounds: return "a parameter is outside the bounds";
        case BSplineSplitError::EmptyPiece: return "a piece would have an empty range";
        case BSplineSplitError::RangeExceedsPeriod: return "the range is longer than the period";
    }
    return "";
}

constexpr std::string_view name(BSplineSplitError e) noexcept {
    switch (e) {
        case BSplineSplitError::NonFiniteParameter: return "NonFiniteParameter";
        case BSplineSplitError::ParameterOutOfBounds: return "ParameterOutOfBounds";
        case BSplineSplitError::EmptyPiece: return "EmptyPiece";
        case BSplineSplitError::RangeExceedsPeriod: return "RangeExceedsPeriod";
    }
    return "";
}

// Degree elevation; its only failure is a degree above the limit.
enum class DegreeElevationError : std::uint8_t {
    DegreeTooHigh,
};

constexpr std::string_view message(DegreeElevationError e) noexcept {
    switch (e) {
        case DegreeElevationError::DegreeTooHigh: return "raised degree would exceed 25";
    }
    return "";
}

constexpr std::string_view name(DegreeElevationError e) noexcept {
    switch (e) {
        case DegreeElevationError::DegreeTooHigh: return "DegreeTooHigh";
    }
    return "";
}

}  // namespace tavrilon
