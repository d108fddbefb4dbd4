#pragma once
// Angle constants and the helpers every angle-parametrised shape shares: the
// wrap of atan2 angles into [0, 2π), whole turns taken off any angle, and
// sine and cosine from one call.

#include <cmath>

#include "platform.hpp"

namespace tavrilon {

inline constexpr double PI = 3.141592653589793;
inline constexpr double TWO_PI = 6.283185307179586;
inline constexpr double HALF_PI = 1.5707963267948966;

// An atan2 angle brought into [0, 2π): 2π is added to a negative value, and a
// result that then rounds to 2π or more becomes 0. NaN stays NaN.
constexpr double wrap_angle(double angle) noexcept {
    if (angle < 0.0) angle += TWO_PI;
    if (angle >= TWO_PI) angle = 0.0;
    return angle;
}

// Any angle brought into [0, 2π) by whole turns; a result that is not above 0
// (NaN included), or that rounds to 2π (a tiny negative angle), becomes 0.
inline double into_period(double t) noexcept {
    if (t >= 0.0 && t < TWO_PI) return t;
    const double r = t + TWO_PI * std::ceil(-t / TWO_PI);
    return r > 0.0 && r < TWO_PI ? r : 0.0;
}

// Sine and cosine of one angle from one call.
using platform::sin_cos;
using platform::SinCos;

}  // namespace tavrilon
