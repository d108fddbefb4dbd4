#pragma once
// The size unit of the shapes a closed-form solver meets: a power of two near
// their size, by which the solver divides the lengths of equations that hold
// a 1 where a length belongs, exactly, so that shapes of any size meet its
// bands as shapes of unit size do.

#include <array>
#include <cmath>
#include <span>

#include "math/quadratic_solution.hpp"
#include "math/real_roots.hpp"
#include "math/touching_roots.hpp"
#include "values/tolerance.hpp"

namespace tavrilon {

// The power of two at or below a shape's size (1 for a size of no use, or one
// whose square would leave the normal range).
inline double size_unit(double size) noexcept {
    const double s = std::fabs(size);
    if (!(s >= 0x1p-400 && s < 0x1p400)) return 1.0;
    return std::ldexp(1.0, std::ilogb(s));
}

// The tolerance of shapes whose lengths are divided by `unit`.
inline Tolerance in_units(const Tolerance& tol, double unit) noexcept {
    return {.confusion = tol.confusion / unit, .angular = tol.angular, .parametric = tol.parametric};
}

// a·t² + b·t + c = 0 for a length t, solved as (a·u)·s² + b·s + c/u = 0 in
// s = t / u with the confusion in units of u; the roots in t.
inline QuadraticSolution solve_in_units(double a, double b, double c, double linear_threshold, double confusion,
                                        double u) noexcept {
    QuadraticSolution s = QuadraticSolution::solve(a * u, b, c / u, linear_threshold, confusion / u);
    s.first *= u;
    s.second *= u;
    return s;
}

// The polynomial p(t) as a polynomial in s = t / u, lowest degree first.
inline std::array<double, 5> in_variable_units(std::array<double, 5> c, double u) noexcept {
    double power = 1.0;
    for (double& x : c) {
        x *= power;
        power *= u;
    }
    return c;
}

// The touching roots in t of a polynomial given in s = t / u, for a variable
// t that is a length of the size u: the confusion is taken in units of u.
template <class Accept>
RealRootList roots_in_units(const std::array<double, 5>& in_s, double confusion, double u, Accept& accept) {
    RealRootList roots = real_roots_touching(std::span<const double>(in_s), confusion / u,
                                             [&](double s) { return static_cast<bool>(accept(s * u)); });
    for (RealRoot& r : roots) r.value *= u;
    return roots;
}

}  // namespace tavrilon
