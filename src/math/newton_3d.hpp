#pragma once
// Damped Newton solve of a square system of three equations in three unknowns,
// used to refine a seed (t, u, v) to a common point C(t) = S(u, v) of a curve
// and a surface.

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>

#include "math/linear_solve.hpp"
#include "values/fp.hpp"

namespace tavrilon {

namespace detail {

using Vec3 = std::array<double, 3>;
using Mat3 = std::array<Vec3, 3>;  // row-major

// A step is halved at most 11 times (12 trials) per iteration.
inline constexpr int TRIAL_LIMIT = 12;

inline double squared_norm(const Vec3& f) noexcept { return f[0] * f[0] + f[1] * f[1] + f[2] * f[2]; }

}  // namespace detail

// How a Newton step's linear system is judged singular: by the plain relative
// pivot test, or, where that fails, solved again with its columns scaled to a
// common length (for systems whose unknowns move the point at very different
// rates, as a surface parameter beside a pole barely does).
enum class PivotTest { plain, scaled_columns };

namespace detail {

// How a run of damped Newton steps ended.
enum class NewtonEnd { converged, stalled, singular, exhausted };

template <class Residual, class Jacobian>
std::pair<Vec3, NewtonEnd> newton_3d_run(Residual&& residual, Jacobian&& jacobian, Vec3 start, double tol,
                                         std::uint32_t max_iterations, int trials, PivotTest pivot) {
    Vec3 cur = start;
    Vec3 f = residual(cur[0], cur[1], cur[2]);
    double r0 = squared_norm(f);
    for (std::uint32_t iteration = 0; iteration < max_iterations; ++iteration) {
        const Mat3 j = jacobian(cur[0], cur[1], cur[2]);
        const Vec3 rhs{-f[0], -f[1], -f[2]};
        std::optional<Vec3> delta = tavrilon::solve_3x3(j, rhs, tol);
        if (!delta && pivot == PivotTest::scaled_columns) delta = tavrilon::solve_scaled_columns<3>(j, rhs, tol);
        if (!delta) return {cur, NewtonEnd::singular};

        Vec3 step = *delta;
        bool accepted = false;
        double r = 0.0;
        for (int trial = 0; trial < trials; ++trial) {
            const Vec3 next{cur[0] + step[0], cur[1] + step[1], cur[2] + step[2]};
            const Vec3 f_next = residual(next[0], next[1], next[2]);
            r = squared_norm(f_next);
            if (r < r0) {
                cur = next;
                f = f_next;
                accepted = true;
                break;
            }
            for (double& s : step) s *= 0.5;
        }
        if (!accepted) return {cur, NewtonEnd::stalled};

        const double moved = std::abs(step[0]) + std::abs(step[1]) + std::abs(step[2]);
        const double scale = std::abs(cur[0]) + 3.0 + std::abs(cur[1]) + std::abs(cur[2]);
        if (moved <= scale * tol) return {cur, NewtonEnd::converged};
        r0 = r;
    }
    return {cur, NewtonEnd::exhausted};
}

}  // namespace detail

// Refines `start` = (t, u, v) towards a zero of `residual` ((t, u, v) -> 3
// doubles) with `jacobian` ((t, u, v) -> 3x3 row-major, columns for t, u, v).
// Each iteration solves J·step = -F (singular against the relative pivot
// tolerance `tol` as `pivot` judges it, gives nothing) and halves the step
// until |F|^2 decreases.
// Returns the new point once an accepted step is at most
// (|t| + 3 + |u| + |v|)·tol; returns the current point when 12 trials fail to
// decrease |F|^2 (the caller judges it); gives nothing when `max_iterations`
// steps pass without convergence.
template <class Residual, class Jacobian>
std::optional<std::array<double, 3>> newton_3d(Residual&& residual, Jacobian&& jacobian, std::array<double, 3> start,
                                               double tol, std::uint32_t max_iterations,
                                               PivotTest pivot = PivotTest::plain) {
    if (max_iterations == 0) return std::nullopt;
    const auto [at, end] = detail::newton_3d_run(residual, jacobian, start, tol, max_iterations, detail::TRIAL_LIMIT,
                                                 pivot);
    if (end == detail::NewtonEnd::singular || end == detail::NewtonEnd::exhausted) return std::nullopt;
    return at;
}

// Full Newton steps, at most `max_iterations`, from a point already near a
// zero, each kept while it lowers |F|: the lowest |F| they reach, wherever
// they stop (where rounding hides the last decrease, steps never shrink
// below the tolerance).
template <class Residual, class Jacobian>
std::array<double, 3> descend_3d(Residual&& residual, Jacobian&& jacobian, std::array<double, 3> start, double tol,
                                 std::uint32_t max_iterations, PivotTest pivot = PivotTest::plain) {
    return detail::newton_3d_run(residual, jacobian, start, tol, max_iterations, 1, pivot).first;
}

}  // namespace tavrilon
