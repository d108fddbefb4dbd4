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

constexpr std::string_view message(BSplineConversionError e) noexcept {
    return error_message(e, {
        "the curve or surface is unbounded",
        "the B-spline does not fit in f64",
        "the parameter range does not fit the surface",
    });
}

}  // namespace tavrilon
