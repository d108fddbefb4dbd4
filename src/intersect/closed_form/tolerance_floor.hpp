#pragma once
// The tolerance the closed-form intersection solvers judge by.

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

}  // namespace tavrilon
