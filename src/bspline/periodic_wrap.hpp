#pragma once
// The two ways a parameter is brought into the period [a, b] of a periodic
// direction, kept in one place:
//
//   periodic_wrap     for evaluation: the closed period, b stays b (the last
//                     span is evaluated there); NaN and infinities, which
//                     have no place on the curve, give NaN, so that they
//                     evaluate to NaN as on an open direction.
//   periodic_reduce   for reported parameters: the half-open period [a, b),
//                     by the exact remainder, so b becomes a and a result is
//                     never reported at the period end; NaN stays NaN.

#include <cmath>
#include <limits>

#include "values/fp.hpp"

namespace tavrilon {

// A period of zero length or a NaN end puts every finite u at a.
inline double periodic_wrap(double a, double b, double u) noexcept {
    if (u == b) return b;
    if (a <= u && u < b) return u;
    if (!is_finite(u)) return std::numeric_limits<double>::quiet_NaN();
    const double period = b - a;
    const double w = u + std::ceil((a - u) / period) * period;
    return std::isnan(w) ? a : (w < a ? a : w);
}

// `period` is b - a; its sign is ignored for the remainder's offset. A
// remainder just below 0 or just below the period can round to the period end
// when the period is added back; that end is the start.
inline double periodic_reduce(double a, double period, double u) noexcept {
    double r = std::fmod(u - a, period);
    if (r < 0.0) r += std::fabs(period);
    const double x = a + r;
    return x >= a + std::fabs(period) ? a : x;
}

}  // namespace tavrilon
