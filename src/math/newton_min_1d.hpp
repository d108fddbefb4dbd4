#pragma once
// Damped Newton minimisation of a smooth function of one variable, polishing a
// minimum that a coarser search found. The caller supplies the value, slope and
// curvature; optional closed bounds keep the variable in range.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>

#include "math/newton_step.hpp"

namespace tavrilon {

// Value f(x), slope f'(x) and curvature f''(x) at one point.
struct Jet1D {
    double value;
    double slope;
    double curvature;
};

// Minimises `objective` (x -> Jet1D) from `start`. Each iteration takes the
// Newton step (with a safe curvature when f'' <= 0) and halves it until the
// trial is accepted; the search stops when a step is below (|x| + 1)·tol, when
// a bound holds the minimum, when no trial is accepted, or after `max_iterations`
// accepted steps. Never fails: returns the last accepted point.
template <class Objective>
double newton_min_1d(Objective&& objective, double start, std::optional<Bounds1D> bounds, std::uint32_t max_iterations,
                     double tol) {
    using namespace newton;
    const Range range = checked_range(bounds, "newton_min_1d");

    double x = clamp(start, range);
    Jet1D cur = objective(x);
    for (std::uint32_t iteration = 0; iteration < max_iterations; ++iteration) {
        if (held_on_bound(x, cur.slope, range)) return x;

        const double step = -cur.slope / safe_curvature(cur.slope, cur.curvature);
        const double eps = step_threshold(x, tol);
        const double level = acceptance_level(cur.value);
        const double slope_size = std::abs(cur.slope);

        bool accepted = false;
        double lambda = 1.0;
        for (int trial = 0; trial < TRIAL_LIMIT; ++trial, lambda *= 0.5) {
            const double t = clamp(step * lambda + x, range);
            if (std::abs(t - x) <= eps) return x;
            const Jet1D next = objective(t);
            if (next.value < cur.value || (next.value <= level && std::abs(next.slope) < slope_size)) {
                x = t;
                cur = next;
                accepted = true;
                break;
            }
        }
        if (!accepted) return x;
    }
    return x;
}

// Newton stops once its step is below (|x| + 1)·tol, which where the variable
// moves the function fast can leave the slope well away from zero; where the
// value's rounding exceeds what a step would lower it by (points far from the
// origin), it stops short of the minimum. When the slope changes sign from
// negative to positive within one such step of x, or between that step and
// the finite end of [lo, hi] the slope falls towards, the sign change is bisected
// down to adjacent doubles and the side with the smaller slope returned;
// otherwise x.
template <class Slope>
double settle_slope(Slope&& slope, double x, double lo, double hi, double tol) {
    const double step = newton::step_threshold(x, tol);
    double a = std::max(lo, x - step);
    double b = std::min(hi, x + step);
    double sa = slope(a);
    double sb = slope(b);
    if (sa < 0.0 && sb < 0.0 && b < hi && std::isfinite(hi)) {
        a = b;
        sa = sb;
        b = hi;
        sb = slope(hi);
    } else if (sa > 0.0 && sb > 0.0 && a > lo && std::isfinite(lo)) {
        b = a;
        sb = sa;
        a = lo;
        sa = slope(lo);
    }
    if (!(sa < 0.0 && sb > 0.0)) return x;
    for (int i = 0; i < 64; ++i) {
        const double m = a + 0.5 * (b - a);
        if (!(m > a && m < b)) break;
        const double sm = slope(m);
        if (sm == 0.0) return m;
        if (sm < 0.0) {
            a = m;
            sa = sm;
        } else {
            b = m;
            sb = sm;
        }
    }
    return -sa < sb ? a : b;
}

}  // namespace tavrilon
