#pragma once
// The tolerance a numeric search judges by: NaN or negative fields admit
// nothing, as 0 does, and a confusion distance below what doubles resolve at
// the size of the inputs (or one that is not a number) is raised to that, so
// that every search can tell two points apart and ends.

#include "values/fp.hpp"
#include "values/resolution.hpp"
#include "values/tolerance.hpp"

namespace tavrilon {

// The smallest extent a confusion is resolved at. A smaller one, or none (an
// extent that is not a positive finite number: every size and distance 0),
// counts as this, so that the floor is never below 2^-900: the confusion, the
// windows and margins the searches take from it and the parameters within
// them keep every bit of their precision (their units in the last place stay
// normal numbers).
inline constexpr double SMALLEST_EXTENT = 0x1p-850;

// The confusion distance raised to RESOLVED_ULPS units in the last place of
// `extent`, the largest coordinate where the shapes can meet. A confusion that
// is not a finite number (NaN, ±∞) is no distance: it reads as that floor, as
// a negative, zero or smaller one does.
inline double resolved_confusion(double confusion, double extent) noexcept {
    const double size = extent >= SMALLEST_EXTENT && is_finite(extent) ? extent : SMALLEST_EXTENT;
    const double floor = ulps(RESOLVED_ULPS, size);
    return confusion >= floor && is_finite(confusion) ? confusion : floor;
}

// The caller's tolerance with the confusion resolved at `extent` and a NaN or
// negative angular or parametric tolerance read as 0.
inline Tolerance resolved_tolerance(const Tolerance& tol, double extent) noexcept {
    return {.confusion = resolved_confusion(tol.confusion, extent),
            .angular = tol.angular >= 0.0 ? tol.angular : 0.0,
            .parametric = tol.parametric >= 0.0 ? tol.parametric : 0.0};
}

}  // namespace tavrilon
