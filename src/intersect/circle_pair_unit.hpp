#pragma once
// The length unit two coplanar circles are compared in.

#include <cmath>

#include "point.hpp"

namespace tavrilon {

// 1 while the squares of the centre offset and of both radii stay finite;
// otherwise a power of two near the largest of them, which divides every
// length exactly, so that the squares the solver forms cannot overflow. A
// non-finite offset keeps 1: it has nothing to scale.
inline double circle_pair_unit(Vector2D offset, double r1, double r2) noexcept {
    if (squared_magnitude(offset) < INFINITY && r1 * r1 < INFINITY && r2 * r2 < INFINITY) return 1.0;
    if (!is_finite(offset)) return 1.0;
    const double largest = std::fmax(std::fmax(std::fabs(offset.x), std::fabs(offset.y)), std::fmax(r1, r2));
    return std::ldexp(1.0, std::ilogb(largest));
}

}  // namespace tavrilon
