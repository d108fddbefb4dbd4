#pragma once
// Real roots of cubics: closed forms, a safeguarded Newton polish and the split
// of a monic cubic into a refined real root and a monic quadratic.

#include <array>

namespace tavrilon {

struct CubicRoots {
    std::array<double, 3> roots{};  // the first `count` are meaningful
    unsigned count = 0;              // 1 or 3
};

// Real roots of x^3 + a x^2 + b x + c by Cardano's formula (one real root) or
// the trigonometric form (three, in decreasing order).
CubicRoots cubic_closed_form(double a, double b, double c) noexcept;

// At most four Newton steps on f3 x^3 + f2 x^2 + f1 x + f0 from x0; a step is
// taken only when it strictly lowers |g| (and g is not NaN). `f` = (f0, f1, f2, f3).
double newton_cubic(const std::array<double, 4>& f, double x0) noexcept;

struct CubicFactor {
    double root;  // r
    double b;     // B
    double c;     // C
};

// x^3 + a x^2 + b x + c = (x - r)(x^2 + B x + C), started from the most isolated
// closed-form root and refined on the coefficient equations.
CubicFactor cubic_factor(double a, double b, double c) noexcept;

}  // namespace tavrilon
