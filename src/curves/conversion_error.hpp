#pragma once
// Failures of the exact B-spline conversions of curves and surfaces.

#include <cstdint>
#include <string_view>

#include "values/error_messages.hpp"

namespace tavrilon {

enum class BSplineConversionError : std::uint8_t {
    Unbounded,
    NotRepresentable,
    InvalidRange,
    Count,  // the number of values, not an error
};

inline constexpr ErrorText<BSplineConversionError> bspline_conversion_texts[] = {
    {BSplineConversionError::Unbounded, "the curve or surface is unbounded"},
    {BSplineConversionError::NotRepresentable, "the B-spline does not fit in f64"},
    {BSplineConversionError::InvalidRange, "the parameter range does not fit the surface"},
};

constexpr std::string_view message(BSplineConversionError e) noexcept {
    return error_text<bspline_conversion_texts>(e);
}

}  // namespace tavrilon
