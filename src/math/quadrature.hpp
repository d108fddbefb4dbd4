#pragma once
// Adaptive Gauss-Kronrod quadrature of a function of one variable.

#include <cmath>
#include <cstdint>

#include "fp.hpp"
#include "math/gauss_kronrod_15.hpp"

namespace tavrilon {

namespace quadrature_detail {

inline constexpr std::uint32_t DEPTH_LIMIT = 30;
// 50·2^-52: the two estimates agree when they differ by at most this much
// relative to the estimate, whatever the tolerance.
inline constexpr double RELATIVE_FLOOR = 1.1102230246251565e-14;

struct Estimates {
    double kronrod;
    double gauss;
};

// The 15-point Kronrod and embedded 7-point Gauss estimates over [a, b].
template <class Integrand>
Estimates qk15(Integrand& f, double a, double b) {
    using namespace gauss_kronrod_15;
    const double m = (a + b) / 2.0;
    const double h = (b - a) / 2.0;
    const double centre = f(m);
    double gauss = centre * GAUSS_WEIGHTS[3];
    double kronrod = centre * KRONROD_WEIGHTS[7];
    for (int k = 0; k < 7; ++k) {
        const double offset = NODES[k] * h;
        const double pair = f(m - offset) + f(m + offset);
        kronrod += KRONROD_WEIGHTS[k] * pair;
        if (k % 2 == 1) gauss += GAUSS_WEIGHTS[k / 2] * pair;
    }
    return {kronrod * h, gauss * h};
}

}  // namespace quadrature_detail

// Integral of `integrand` (double -> double) over [a, b] to the absolute
// tolerance `tol`. An interval whose Kronrod and Gauss estimates disagree by
// more than max(tol, |K|·50·2^-52) is halved, each half with tol/2, down to
// depth 30, where the Kronrod estimate is taken as it is. An interval whose
// estimates are not finite is not refined either: halving cannot make a NaN or
// infinite integrand integrable, only slow. Top-level callers pass depth 0.
template <class Integrand>
double integrate_from(Integrand&& integrand, std::uint32_t depth, double a, double b, double tol) {
    using namespace quadrature_detail;
    const Estimates e = qk15(integrand, a, b);
    if (depth >= DEPTH_LIMIT) return e.kronrod;
    if (!is_finite(e.kronrod) || !is_finite(e.gauss)) return e.kronrod;
    if (max_ignoring_nan(tol, std::abs(e.kronrod) * RELATIVE_FLOOR) >= std::abs(e.kronrod - e.gauss)) {
        return e.kronrod;
    }
    const double m = (a + b) / 2.0;
    const double left = integrate_from(integrand, depth + 1, a, m, tol / 2.0);
    const double right = integrate_from(integrand, depth + 1, m, b, tol / 2.0);
    return left + right;
}

}  // namespace tavrilon
