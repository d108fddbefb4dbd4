#pragma once
// The tolerance the closed-form intersection solvers judge by.

#include "values/tolerance.hpp"

namespace tavrilon {

// A NaN or negative confusion or angular tolerance admits nothing, as 0 does:
// read as 0 it keeps every band of a solver non-negative, so that its cases
// stay disjoint and each is reached only with the geometry it needs. Other
// values pass unchanged.
inline Tolerance floored(const Tolerance& tol) noexcept {
    Tolerance t = tol;
    if (!(t.confusion >= 0.0)) t.confusion = 0.0;
    if (!(t.angular >= 0.0)) t.angular = 0.0;
    return t;
}

}  // namespace tavrilon
