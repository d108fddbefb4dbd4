#pragma once
// The tolerance the closed-form intersection solvers judge by.

#include <cmath>

#include "values/tolerance.hpp"

namespace tavrilon {

// A NaN or negative confusion or angular tolerance admits nothing, as 0 does:
// read as 0 it keeps every band of a solver non-negative, so that its cases
// stay disjoint and each is reached only with the geometry it needs. Other
// values pass unchanged.
// Built field by field, so that the solvers keep the two bounds in registers
// rather than a copy of the whole struct on the stack.
inline Tolerance floored(const Tolerance& tol) noexcept {
    return {.confusion = tol.confusion >= 0.0 ? tol.confusion : 0.0,
            .angular = tol.angular >= 0.0 ? tol.angular : 0.0,
            .parametric = tol.parametric};
}

// The power of two at or below a shape's size (1 for a size of no use, or one
// whose square would leave the normal range): a solver whose equations hold a
// 1 where a length belongs divides its lengths by it, exactly, so that shapes
// of any size meet its bands as shapes of unit size do.
inline double size_unit(double size) noexcept {
    const double s = std::fabs(size);
    if (!(s >= 0x1p-400 && s < 0x1p400)) return 1.0;
    return std::ldexp(1.0, std::ilogb(s));
}

// The tolerance of shapes whose lengths are divided by `unit`.
inline Tolerance in_units(const Tolerance& tol, double unit) noexcept {
    return {.confusion = tol.confusion / unit, .angular = tol.angular, .parametric = tol.parametric};
}

}  // namespace tavrilon
