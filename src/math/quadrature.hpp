#pragma once
// Adaptive Gauss-Kronrod quadrature of a function of one variable.

#include <cmath>
#include <cstdint>
#include <limits>
#include <type_traits>

#include "math/gauss_kronrod_15.hpp"
#include "values/fp.hpp"

namespace tavrilon {

// A value of an integrand together with the size of the terms it was computed
// from: `value` carries a rounding error of about `magnitude` machine epsilons.
// An integrand computed without cancellation can return a plain double, which
// counts as its own magnitude; one that subtracts large terms (a speed from
// far-off control points, say) returns the size of those terms, so that the
// quadrature stops refining where the integrand's own noise swamps the test.
struct IntegrandSample {
    double value;
    double magnitude;
};

namespace detail {

inline constexpr std::uint32_t DEPTH_LIMIT = 30;
// 50·2^-52: the two estimates agree when they differ by at most this much
// relative to the estimate, whatever the tolerance.
inline constexpr double RELATIVE_FLOOR = 1.1102230246251565e-14;
// K - G weighs the integrand's rounding errors with weights whose absolute
// values add up about as the Kronrod weights do; the factor two covers the
// rounding of the sums themselves. A difference below this many epsilons of
// the integrated magnitude is noise, and halving cannot reduce it.
inline constexpr double NOISE_FACTOR = 2.0 * std::numeric_limits<double>::epsilon();

inline IntegrandSample sample_of(const IntegrandSample& s) noexcept { return s; }
inline IntegrandSample sample_of(double v) noexcept { return {v, std::abs(v)}; }

struct Estimates {
    double kronrod;
    double gauss;
    double magnitude;  // the Kronrod rule applied to the samples' magnitudes
};

// The 15-point Kronrod and embedded 7-point Gauss estimates over [a, b].
template <class Integrand>
Estimates qk15(Integrand& f, double a, double b) {
    using namespace gauss_kronrod_15;
    const double m = (a + b) / 2.0;
    const double h = (b - a) / 2.0;
    const IntegrandSample centre = sample_of(f(m));
    double gauss = centre.value * GAUSS_WEIGHTS[3];
    double kronrod = centre.value * KRONROD_WEIGHTS[7];
    double magnitude = centre.magnitude * KRONROD_WEIGHTS[7];
    for (int k = 0; k < 7; ++k) {
        const double offset = NODES[k] * h;
        const IntegrandSample lo = sample_of(f(m - offset));
        const IntegrandSample hi = sample_of(f(m + offset));
        const double pair = lo.value + hi.value;
        kronrod += KRONROD_WEIGHTS[k] * pair;
        magnitude += KRONROD_WEIGHTS[k] * (lo.magnitude + hi.magnitude);
        if (k % 2 == 1) gauss += GAUSS_WEIGHTS[k / 2] * pair;
    }
    return {kronrod * h, gauss * h, magnitude * std::abs(h)};
}

}  // namespace detail

// Integral of `integrand` over [a, b] to the absolute tolerance `tol`. The
// integrand maps a double to a double or to an IntegrandSample. An interval is
// accepted when its Kronrod and Gauss estimates differ by at most the largest
// of tol, |K|·50·2^-52 and the rounding noise of the integral over it
// (2·2^-52 times the integrated magnitude); otherwise it is halved, each half
// with tol/2, down to depth 30, where the Kronrod estimate is taken as it is.
// The noise test is what ends the work when the tolerance is below what the
// integrand's rounding allows (zero, negative or NaN tolerances included). An
// interval whose estimates are not finite is not refined either: halving
// cannot make a NaN or infinite integrand integrable, only slow; nor is one too
// narrow to halve. Top-level callers pass depth 0.
template <class Integrand>
double integrate_from(Integrand&& integrand, std::uint32_t depth, double a, double b, double tol) {
    const detail::Estimates e = detail::qk15(integrand, a, b);
    if (depth >= detail::DEPTH_LIMIT) return e.kronrod;
    if (!is_finite(e.kronrod) || !is_finite(e.gauss)) return e.kronrod;
    const double difference = std::abs(e.kronrod - e.gauss);
    const double noise = detail::NOISE_FACTOR * e.magnitude;
    if (max_ignoring_nan(max_ignoring_nan(tol, std::abs(e.kronrod) * detail::RELATIVE_FLOOR), noise) >= difference) {
        return e.kronrod;
    }
    const double m = (a + b) / 2.0;
    if (!(a < m && m < b)) return e.kronrod;
    const double left = integrate_from(integrand, depth + 1, a, m, tol / 2.0);
    const double right = integrate_from(integrand, depth + 1, m, b, tol / 2.0);
    return left + right;
}

}  // namespace tavrilon
