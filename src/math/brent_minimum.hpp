#pragma once
// Derivative-free minimisation of a function of one variable on an interval by
// Brent's method: parabolic interpolation through the three best points,
// safeguarded by golden-section steps.

#include <cmath>

#include "values/fp.hpp"

namespace tavrilon {

namespace detail {
inline constexpr double GOLDEN = 0.3819660112501051;  // (3 - sqrt 5) / 2
inline constexpr int ITERATION_LIMIT = 200;
inline constexpr double ABSOLUTE_FLOOR = 1e-300;
}  // namespace detail

// The abscissa of the best point found for `objective` (t -> double) between a
// and b (either order). Stops when the bracket around the best point has shrunk
// to about 2·max(|x|, 1)·tol, or after 200 iterations. A NaN value never counts
// as an improvement, so it only narrows the bracket. Never fails.
template <class Objective>
double brent_minimum(Objective&& objective, double a, double b, double tol) {
    double lo = min_ignoring_nan(a, b);
    double hi = max_ignoring_nan(a, b);
    // Keeps a sample inside the current bracket against rounding; a NaN end is
    // ignored.
    const auto clamped = [&](double t) {
        if (t < lo) t = lo;
        if (t > hi) t = hi;
        return t;
    };

    double x = lo + detail::GOLDEN * (hi - lo);
    double w = x;
    double v = x;
    double fx = objective(x);
    double fw = fx;
    double fv = fx;
    double d = 0.0;  // last step
    double e = 0.0;  // step before the last

    for (int iteration = 0; iteration < detail::ITERATION_LIMIT; ++iteration) {
        const double m = (lo + hi) / 2.0;
        const double tol1 = max_ignoring_nan(std::abs(x), 1.0) * tol + detail::ABSOLUTE_FLOOR;
        const double tol2 = 2.0 * tol1;
        if (std::abs(x - m) <= tol2 - (hi - lo) / 2.0) return x;

        bool parabolic = false;
        if (std::abs(e) > tol1) {
            const double r = (x - w) * (fx - fv);
            double q = (x - v) * (fx - fw);
            double p = (x - v) * q - (x - w) * r;
            q = 2.0 * (q - r);
            if (q > 0.0) p = -p;
            q = std::abs(q);
            // Accept the parabola's vertex only when it lies inside the bracket
            // and the step is less than half the step before last.
            if (std::abs(q) * 0.5 * std::abs(e) > std::abs(p) && p > q * (lo - x) && p < q * (hi - x)) {
                e = d;
                d = p / q;
                parabolic = true;
            }
        }
        if (!parabolic) {
            e = x < m ? hi - x : lo - x;
            d = detail::GOLDEN * e;
        }

        const double u = x + d;
        const double fu = objective(clamped(u));
        if (fu <= fx) {
            if (u >= x) {
                lo = x;
            } else {
                hi = x;
            }
            v = w;
            w = x;
            x = u;
            fv = fw;
            fw = fx;
            fx = fu;
        } else {
            if (u < x) {
                lo = u;
            } else {
                hi = u;
            }
            if (fu <= fw || w == x) {
                v = w;
                w = u;
                fv = fw;
                fw = fu;
            } else if (fu <= fv || v == x || v == w) {
                v = u;
                fv = fu;
            }
        }
    }
    return x;
}

}  // namespace tavrilon
