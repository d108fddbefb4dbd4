#pragma once

// How long marching's steps are: the first step from a point, the step taken
// again after one that strayed or failed, and the step grown after one that
// fitted.

#include <algorithm>
#include <cmath>

#include "values/fp.hpp"
#include "values/platform.hpp"

namespace tavrilon::step_rule {

// The first step from a point is this share of the longest step there, but
// this many confusions at least.
inline constexpr double FIRST_SHARE = 0.125;
inline constexpr double FIRST_CONFUSIONS = 4.0;
// The point met halfway along a step tells how far a cubic through the
// step's ends strays: the cubic Hermite arc through them misses it by about
// the fourth derivative times h⁴/384, and the interpolating spline through
// the walk's points by about as much. Steps aim at AIM times the fit
// tolerance and are taken again, shorter, above it.
inline constexpr double AIM = 0.5;
inline constexpr double MARGIN = 0.9;

// The first step from a point where the longest step is `longest` (never
// more than that).
TAVRILON_FORCE_INLINE double first(double longest, double confusion) noexcept {
    return min_ignoring_nan(longest, max_ignoring_nan(FIRST_SHARE * longest, FIRST_CONFUSIONS * confusion));
}

// The factor by which a step whose spline would stray `error` may grow:
// the error goes with the fourth power of the step.
TAVRILON_FORCE_INLINE double growth(double error, double tolerance) noexcept {
    if (!(error > 0.0)) return 2.0;
    return MARGIN * std::sqrt(std::sqrt(AIM * tolerance / error));
}

// A step that failed (no point met, a jump, a bound passed) is taken again
// half as long.
TAVRILON_FORCE_INLINE double halved(double h) noexcept { return h * 0.5; }

// A step whose spline strayed `error`, above the tolerance, is taken again
// shorter by its growth factor, but at least half as long.
TAVRILON_FORCE_INLINE double after_error(double h, double error, double tolerance) noexcept {
    return h * std::max(0.5, growth(error, tolerance));
}

// The step after one of length h that fitted with `error`: grown by its
// growth factor, at most doubled and never beyond `longest`.
TAVRILON_FORCE_INLINE double after_fit(double h, double longest, double error, double tolerance) noexcept {
    return std::min({2.0 * h, longest, h * growth(error, tolerance)});
}

// Halving may pass over the shortest step: h is raised to it once per step
// (`tried` records that), and the walk stops (false) when h is below it after
// that.
TAVRILON_FORCE_INLINE bool at_least_shortest(double& h, double shortest, bool& tried) noexcept {
    if (h < shortest && !tried) {
        h = shortest;
        tried = true;
    }
    return !(h < shortest);
}

}  // namespace tavrilon::step_rule
