#pragma once
// The length unit two coplanar circles are compared in.

#include <cmath>

#include "values/point.hpp"

namespace tavrilon {

// 1 while the squares of the centre offset and of both radii stay finite and
// the largest of these lengths is above 2^-450; otherwise a power of two near
// the largest of them, which divides every length exactly, so that the squares
// the solver forms neither overflow nor sink below the normal range (where a
// real gap between the centres would read as 0). A non-finite offset and an
// all-zero pair keep 1: they have nothing to scale.
inline double circle_pair_unit(Vector2D offset, double r1, double r2) noexcept {
    const double largest = std::fmax(std::fmax(std::fabs(offset.x), std::fabs(offset.y)), std::fmax(r1, r2));
    if (squared_magnitude(offset) < INFINITY && r1 * r1 < INFINITY && r2 * r2 < INFINITY && !(largest < 0x1p-450)) {
        return 1.0;
    }
    if (!is_finite(offset) || !(largest > 0.0)) return 1.0;
    return std::ldexp(1.0, std::ilogb(largest));
}

}  // namespace tavrilon
