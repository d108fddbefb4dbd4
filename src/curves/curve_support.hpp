#pragma once
// Helpers shared by the analytic curves: the angle constants, the wrap of
// atan2 angles into [0, 2π), the derivative-order contract and the per-element
// evaluation of parameter and point lists.

#include <cmath>
#include <cstdint>
#include <span>
#include <vector>

#include "internal_failure.hpp"

namespace tavrilon {

inline constexpr double PI = 3.141592653589793;
inline constexpr double TWO_PI = 6.283185307179586;

// Derivative orders start at 1; order 0 is a broken caller contract.
inline void require_derivative_order(std::uint32_t order) {
    if (order == 0) throw InternalFailure("eval_derivative: order must be >= 1 (use eval_point for order 0)");
}

// An atan2 result taken into [0, 2π): 2π added to a negative angle, and a sum
// that rounds up to 2π replaced by 0.
inline double wrap_angle(double angle) noexcept {
    if (angle < 0.0) angle += TWO_PI;
    if (angle >= TWO_PI) angle = 0.0;
    return angle;
}

// Any angle brought into [0, 2π) by whole turns; a result that is not above 0
// (NaN included) becomes 0.
inline double into_period(double t) noexcept {
    if (t >= 0.0 && t < TWO_PI) return t;
    const double r = t + TWO_PI * std::ceil(-t / TWO_PI);
    return r > 0.0 ? r : 0.0;
}

// The derivative of the given order of a·cos t·x + b·sin t·y, period 4 in
// the order.
template <class V>
V trig_derivative(double t, std::uint32_t order, double a, double b, V x, V y) {
    require_derivative_order(order);
    double s = 0.0;
    double c = 0.0;
    ::sincos(t, &s, &c);
    switch (order % 4) {
        case 1: return (-(a * s)) * x + (b * c) * y;
        case 2: return (-(a * c)) * x + (-(b * s)) * y;
        case 3: return (a * s) * x + (-(b * c)) * y;
        default: return (a * c) * x + (b * s) * y;
    }
}

// f applied to each element, in order, into a list allocated once.
template <class R, class T, class F>
std::vector<R> map_each(std::span<const T> items, F&& f) {
    std::vector<R> out;
    out.reserve(items.size());
    for (const T& item : items) out.push_back(f(item));
    return out;
}

}  // namespace tavrilon
