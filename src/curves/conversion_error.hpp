#pragma once
// Failures of the exact B-spline conversions of curves and surfaces.

#include <cstdint>
#include <string_view>

namespace tavrilon {

enum class BSplineConversionError : std::uint8_t {
    Unbounded,
    NotRepresentable,
    InvalidRange,
};

constexpr std::string_view message(BSplineConversionError e) noexcept {
    switch (e) {
        case BSplineConversionError::Unbounded: return "the curve or surface is unbounded";
        case BSplineConversionError::NotRepresentable: return "the B-spline does not fit in f64";
        case BSplineConversionError::InvalidRange: return "the parameter range does not fit the surface";
    }
    return "";
}

constexpr std::string_view name(BSplineConversionError e) noexcept {
    switch (e) {
        case BSplineConversionError::Unbounded: return "Unbounded";
        case BSplineConversionError::NotRepresentable: return "NotRepresentable";
        case BSplineConversionError::InvalidRange: return "InvalidRange";
    }
    return "";
}

}  // namespace tavrilon
