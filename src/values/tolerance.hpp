#pragma once
// Tolerance: the distance, angle and parameter thresholds that queries judge by.

#include "fp.hpp"

namespace tavrilon {

struct Tolerance {
    double confusion = 1e-7;
    double angular = 1e-12;
    double parametric = 1e-9;

    // Published for callers; no operation reads it. With the defaults,
    // angular == confusion / MODEL_SIZE.
    static constexpr double MODEL_SIZE = 100000.0;

    static constexpr Tolerance default_tolerance() noexcept { return {}; }

    // The angle by which geometry reaching `extent` from the pivot of a turn may
    // turn while moving at most `confusion`, never below `angular`.
    constexpr double angular_for_extent(double extent) const noexcept {
        return max_ignoring_nan(confusion / extent, angular);
    }

    // A distance at or below `confusion` is reported as exactly 0 (a NaN stays NaN).
    constexpr double report_distance(double distance) const noexcept { return confusion >= distance ? 0.0 : distance; }

    friend bool operator==(const Tolerance&, const Tolerance&) = default;
};

}  // namespace tavrilon
