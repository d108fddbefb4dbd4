#pragma once
// The tolerance a numeric search judges by: NaN or negative fields admit
// nothing, as 0 does, and a confusion distance below what doubles resolve at
// the size of the inputs is raised to that, so that every search can tell two
// points apart and ends.

#include "values/fp.hpp"
#include "values/tolerance.hpp"

namespace tavrilon {

// Units in the last place of the largest coordinate that a confusion distance
// must cover: below that, points of two shapes cannot be told to coincide.
inline constexpr double RESOLVED_ULPS = 4.0;

// The confusion distance raised to RESOLVED_ULPS units in the last place of
// `extent`, the largest coordinate where the shapes can meet (an extent that
// is not a positive finite number counts as the smallest normal). A NaN,
// negative or zero confusion is raised the same way; +∞ stays.
inline double resolved_confusion(double confusion, double extent) noexcept {
    const double size = is_finite(extent) ? max_ignoring_nan(extent, MIN_NORMAL) : MIN_NORMAL;
    const double floor = RESOLVED_ULPS * 0x1p-52 * size;
    return confusion >= floor ? confusion : floor;
}

// The caller's tolerance with the confusion resolved at `extent` and a NaN or
// negative angular or parametric tolerance read as 0.
inline Tolerance resolved_tolerance(const Tolerance& tol, double extent) noexcept {
    return {.confusion = resolved_confusion(tol.confusion, extent),
            .angular = tol.angular >= 0.0 ? tol.angular : 0.0,
            .parametric = tol.parametric >= 0.0 ? tol.parametric : 0.0};
}

}  // namespace tavrilon
