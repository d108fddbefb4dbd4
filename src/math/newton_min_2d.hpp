#pragma once
// Damped Newton minimisation of a smooth function of two variables, polishing a
// minimum that a coarser search found. The caller supplies the value, gradient
// and Hessian; optional closed bounds per coordinate keep the point in range,
// and a coordinate sitting on a bound with the descent pointing outward is held.

#include <cmath>
#include <cstdint>
#include <optional>

#include "math/newton_step.hpp"
#include "values/point.hpp"

namespace tavrilon {

// Value, gradient (gx, gy) and Hessian (row-major) at one point. Only the mean
// of the two off-diagonal entries is used.
struct Jet2D {
    double value;
    double gx;
    double gy;
    double hxx;
    double hxy;
    double hyx;
    double hyy;
};

namespace newton {

struct Step2D {
    double dx;
    double dy;
};

// Newton step over the free coordinates. With both free the Hessian is shifted
// by mu so that its smallest eigenvalue is at least a small positive tau, which
// keeps the step a descent direction on an indefinite Hessian.
inline Step2D step_2d(const Jet2D& j, bool x_free, bool y_free) noexcept {
    if (x_free && y_free) {
        const double b = (j.hxy + j.hyx) / 2.0;
        const double m = (j.hxx + j.hyy) / 2.0;
        const double half_gap = (j.hxx - j.hyy) / 2.0;
        const double r = std::sqrt(half_gap * half_gap + b * b);
        const double lambda_min = m - r;
        const double lambda_max = m + r;
        const double tau = (std::abs(lambda_max) + std::abs(lambda_min)) * 1e-10 + MIN_NORMAL;
        const double mu = tau < lambda_min ? 0.0 : tau - lambda_min;
        const double axx = j.hxx + mu;
        const double ayy = j.hyy + mu;
        const double det = axx * ayy - b * b;
        return {-(ayy * j.gx - b * j.gy) / det, -(axx * j.gy - b * j.gx) / det};
    }
    if (x_free) return {-j.gx / safe_curvature(j.gx, j.hxx), 0.0};
    if (y_free) return {0.0, -j.gy / safe_curvature(j.gy, j.hyy)};
    return {0.0, 0.0};
}

// Squared gradient over the free coordinates, x first.
constexpr double gradient_measure(const Jet2D& j, bool x_free, bool y_free) noexcept {
    double sum = 0.0;
    if (x_free) sum += j.gx * j.gx;
    if (y_free) sum += j.gy * j.gy;
    return sum;
}

}  // namespace newton

// Minimises `objective` ((x, y) -> Jet2D) from `start`, with the same rules as
// newton_min_1d: damped steps, convergence when both coordinates move by at most
// (|coordinate| + 1)·tol, at most `max_iterations` accepted steps. Never fails:
// returns the last accepted point.
template <class Objective>
Point2D newton_min_2d(Objective&& objective, Point2D start, std::optional<Bounds2D> bounds,
                      std::uint32_t max_iterations, double tol) {
    using namespace newton;
    const Range bx = checked_range(bounds ? bounds->x : std::nullopt, "newton_min_2d");
    const Range by = checked_range(bounds ? bounds->y : std::nullopt, "newton_min_2d");

    double x = clamp(start.x, bx);
    double y = clamp(start.y, by);
    Jet2D cur = objective(x, y);
    for (std::uint32_t iteration = 0; iteration < max_iterations; ++iteration) {
        const bool x_free = !held_on_bound(x, cur.gx, bx);
        const bool y_free = !held_on_bound(y, cur.gy, by);
        const Step2D step = step_2d(cur, x_free, y_free);
        const double eps_x = step_threshold(x, tol);
        const double eps_y = step_threshold(y, tol);
        const double level = acceptance_level(cur.value);
        const double measure = gradient_measure(cur, x_free, y_free);

        bool accepted = false;
        double lambda = 1.0;
        for (int trial = 0; trial < TRIAL_LIMIT; ++trial, lambda *= 0.5) {
            const double tx = clamp(x + lambda * step.dx, bx);
            const double ty = clamp(y + lambda * step.dy, by);
            if (std::abs(tx - x) <= eps_x && std::abs(ty - y) <= eps_y) return {x, y};
            const Jet2D next = objective(tx, ty);
            if (next.value < cur.value || (next.value <= level && gradient_measure(next, x_free, y_free) < measure)) {
                x = tx;
                y = ty;
                cur = next;
                accepted = true;
                break;
            }
        }
        if (!accepted) return {x, y};
    }
    return {x, y};
}

}  // namespace tavrilon
