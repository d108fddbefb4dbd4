#pragma once
// Rules shared by the damped Newton minimisers: closed parameter bounds, the
// curvature used when the true one is not positive, the acceptance level of a
// trial and the step size below which the search has converged.

#include <cmath>
#include <optional>
#include <string>

#include "values/fp.hpp"
#include "values/internal_failure.hpp"

namespace tavrilon {

// A closed parameter range [lo, hi]; infinite ends are allowed, NaN ends and
// lo > hi are not.
struct Bounds1D {
    double lo;
    double hi;
};

// Bounds of a two-parameter search; a coordinate without a range is free.
struct Bounds2D {
    std::optional<Bounds1D> x;
    std::optional<Bounds1D> y;
};

namespace newton {

// The damped Newton rules halve a step at most this often per iteration.
inline constexpr int TRIAL_LIMIT = 40;
// 2^-49: slack above the current value within which a trial that lowers the
// gradient is still accepted.
inline constexpr double DECREASE_SLACK = 0x1p-49;
inline constexpr double CURVATURE_FLOOR = 1e-6;

// A coordinate's range as the iterations use it: unbounded, or [lo, hi].
struct Range {
    bool bounded = false;
    double lo = 0.0;
    double hi = 0.0;
};

// Checks the caller's bounds (ordered, no NaN end) and unpacks them.
inline Range checked_range(const std::optional<Bounds1D>& bounds, const char* routine) {
    if (!bounds) return {};
    if (!(bounds->lo <= bounds->hi)) {
        throw InternalFailure(std::string(routine) + ": bounds must be ordered and not NaN");
    }
    return {true, bounds->lo, bounds->hi};
}

// Into [lo, hi]; a NaN coordinate stays NaN.
constexpr double clamp(double x, const Range& range) noexcept {
    if (!range.bounded) return x;
    if (x < range.lo) return range.lo;
    if (x > range.hi) return range.hi;
    return x;
}

// The minimum sits on a bound when the slope points out of the range there.
constexpr bool held_on_bound(double x, double g, const Range& range) noexcept {
    return range.bounded && ((x <= range.lo && g > 0.0) || (x >= range.hi && g < 0.0));
}

// h itself when positive; otherwise a small positive curvature on the scale of
// the slope and curvature, so that the step goes downhill.
constexpr double safe_curvature(double g, double h) noexcept {
    if (h > 0.0) return h;
    return max_ignoring_nan(max_ignoring_nan(std::abs(g), std::abs(h)), MIN_NORMAL) * CURVATURE_FLOOR;
}

// A trial whose value is at most this may still be accepted when it lowers the
// gradient: it absorbs rounding noise of the value near a minimum.
constexpr double acceptance_level(double f) noexcept {
    return f + max_ignoring_nan(std::abs(f), MIN_NORMAL) * DECREASE_SLACK;
}

// A step no longer than this (relative to the position) has converged.
constexpr double step_threshold(double x, double tol) noexcept { return (std::abs(x) + 1.0) * tol; }

}  // namespace newton
}  // namespace tavrilon
