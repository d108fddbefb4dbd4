/*
 * Finds the real roots of the monic cubic x^3 + a x^2 + b x + c in closed form and splits it into
 * (x - r)(x^2 + bq x + cq). For the split, one closed-form root is chosen, polished by Newton
 * steps and divided out, and the three resulting numbers go through a joint refinement.
 */
#include "math/cubic.hpp"

#include <cmath>
#include <limits>

#include "math/factor_refinement.hpp"
#include "values/fp.hpp"

namespace tavrilon {

CubicRoots cubic_closed_form(double a, double b, double c) noexcept {
    // Depressed cubic t^3 + p t + q with x = t + s.
    const double s = a / (-3.0);
    const double p = b - a * a / 3.0;
    const double q = c + a * ((-9.0) * b + (a + a) * a) / 27.0;
    const double p3 = p / 3.0;
    const double q2 = q / 2.0;
    const double delta = p3 * p3 * p3 + q2 * q2;

    CubicRoots out;
    if (p >= 0.0 || delta > 0.0) {
        // One real root (Cardano), with the larger cube root to avoid cancellation.
        const double big = q2 + std::copysign(std::sqrt(max_ignoring_nan(delta, 0.0)), q);
        // For t^3 + 6t - 20, big is about -20.39 and u about -2.732, so t = -0.732 + 2.732 = 2.
        const double u = std::cbrt(big);
        // u is zero when p and q both vanish, the triple root, where the division would give NaN.
        const double t = u != 0.0 ? p / (3.0 * u) - u : 0.0;
        out.roots[0] = s + t;
        out.count = 1;
        return out;
    }
    // Three real roots; theta in [0, pi/3] gives them in decreasing order.
    const double m = 2.0 * std::sqrt(-p / 3.0);
    double w = (1.5 * q / p) * std::sqrt(-3.0 / p);
    // Rounding can push w just past ±1 when roots coincide, and acos would then return NaN.
    w = max_ignoring_nan(w, -1.0);
    w = min_ignoring_nan(w, 1.0);
    const double theta = std::acos(w) / 3.0;
    const double ct = std::cos(theta);
    const double st = std::sin(theta);
    constexpr double kHalfSqrt3 = 0.8660254037844386;
    out.roots[0] = s + m * ct;
    out.roots[1] = s + m * (-ct / 2.0 + kHalfSqrt3 * st);
    out.roots[2] = s + m * (-ct / 2.0 - kHalfSqrt3 * st);
    out.count = 3;
    return out;
}

double newton_cubic(const std::array<double, 4>& f, double x0) noexcept {
    const auto eval = [&f](double x, double& g, double& dg) {
        // Horner's scheme carries the value and the derivative together; f holds the constant term
        // first.
        g = f[3] * x + f[2];
        dg = f[3];
        dg = dg * x + g;
        g = g * x + f[1];
        dg = dg * x + g;
        g = g * x + f[0];
    };
    double x = x0;
    for (int step = 0; step < 4; ++step) {
        double g, dg;
        eval(x, g, dg);
        if (dg == 0.0 || g == 0.0) return x;
        const double next = x - g / dg;
        double gn, dgn;
        eval(next, gn, dgn);
        // A step is kept only if it strictly shrinks the residual, so the result is never worse
        // than x0; the negated test also rejects a NaN.
        if (!(std::fabs(gn) < std::fabs(g))) return x;
        x = next;
    }
    return x;
}

CubicFactor cubic_factor(double a, double b, double c) noexcept {
    const CubicRoots cr = cubic_closed_form(a, b, c);
    double start = cr.roots[0];
    // For x^3 - 7x + 6 the roots 2, 1 and -3 have nearest gaps 1, 1 and 4, so -3 is taken.
    if (cr.count == 3) {
        // The root farthest from its nearest neighbour; the later one on ties.
        double best = -std::numeric_limits<double>::infinity();
        for (unsigned i = 0; i < 3; ++i) {
            double nearest = std::numeric_limits<double>::quiet_NaN();
            for (unsigned j = 0; j < 3; ++j) {
                if (j != i) nearest = min_ignoring_nan(nearest, std::fabs(cr.roots[i] - cr.roots[j]));
            }
            if (nearest >= best) {
                best = nearest;
                start = cr.roots[i];
            }
        }
    }
    const double r = newton_cubic({c, b, a, 1.0}, start);
    // Matching coefficients gives cq = -c / r, or b when r is zero. With r = -3 above, cq = 2 and
    // bq = -3, which is x^2 - 3x + 2.
    const double cq = r != 0.0 ? -c / r : b;
    const double bq = a + r;
    const auto refined = refine_cubic_split({r, bq, cq}, a, b, c);
    return {refined[0], refined[1], refined[2]};
}

}  // namespace tavrilon
