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

#include "fp.hpp"

namespace tavrilon {

namespace newton_3d_detail {

using Vec3 = std::array<double, 3>;
using Mat3 = std::array<Vec3, 3>;  // row-major

// A step is halved at most 11 times (12 trials) per iteration.
inline constexpr int TRIAL_LIMIT = 12;

// Gaussian elimination with partial pivoting on copies of A and b. Singular
// when a pivot is at most max(sum |A_ij|, 2^-1022)·rho; a NaN pivot passes.
// Kept local to this solver until it shares the library's small dense solver.
inline std::optional<Vec3> solve_3x3(Mat3 a, Vec3 b, double rho) noexcept {
    constexpr std::size_t n = 3;
    double sum = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
        for (std::size_t j = 0; j < n; ++j) sum += std::abs(a[i][j]);
    }
    // A NaN sum gives way to 2^-1022.
    const double threshold = max_ignoring_nan(sum, MIN_NORMAL) * rho;

    for (std::size_t k = 0; k < n; ++k) {
        std::size_t p = k;
        for (std::size_t r = k + 1; r < n; ++r) {
            if (std::abs(a[r][k]) > std::abs(a[p][k])) p = r;
        }
        if (p != k) {
            std::swap(a[p], a[k]);
            std::swap(b[p], b[k]);
        }
        if (threshold >= std::abs(a[k][k])) return std::nullopt;
        for (std::size_t j = k + 1; j < n; ++j) {
            const double f = a[j][k] / a[k][k];
            for (std::size_t m = k; m < n; ++m) a[j][m] = a[j][m] - a[k][m] * f;
            b[j] = b[j] - f * b[k];
        }
    }
    Vec3 x{};
    for (std::size_t i = n; i-- > 0;) {
        double s = b[i];
        for (std::size_t m = i + 1; m < n; ++m) s = s - a[i][m] * x[m];
        x[i] = s / a[i][i];
    }
    return x;
}

inline double squared_norm(const Vec3& f) noexcept { return f[0] * f[0] + f[1] * f[1] + f[2] * f[2]; }

}  // namespace newton_3d_detail

// Refines `start` = (t, u, v) towards a zero of `residual` ((t, u, v) -> 3
// doubles) with `jacobian` ((t, u, v) -> 3x3 row-major, columns for t, u, v).
// Each iteration solves J·step = -F (singular against the relative pivot
// tolerance `tol` gives nothing) and halves the step until |F|^2 decreases.
// Returns the new point once an accepted step is at most
// (|t| + 3 + |u| + |v|)·tol; returns the current point when 12 trials fail to
// decrease |F|^2 (the caller judges it); gives nothing when `max_iterations`
// steps pass without convergence.
template <class Residual, class Jacobian>
std::optional<std::array<double, 3>> newton_3d(Residual&& residual, Jacobian&& jacobian,
                                               std::array<double, 3> start, double tol,
                                               std::uint32_t max_iterations) {
    using namespace newton_3d_detail;
    Vec3 cur = start;
    Vec3 f = residual(cur[0], cur[1], cur[2]);
    double r0 = squared_norm(f);
    if (max_iterations == 0) return std::nullopt;

    for (std::uint32_t iteration = 0; iteration < max_iterations; ++iteration) {
        const Mat3 j = jacobian(cur[0], cur[1], cur[2]);
        const std::optional<Vec3> delta = solve_3x3(j, {-f[0], -f[1], -f[2]}, tol);
        if (!delta) return std::nullopt;

        Vec3 step = *delta;
        bool accepted = false;
        double r = 0.0;
        for (int trial = 0; trial < TRIAL_LIMIT; ++trial) {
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
        if (!accepted) return cur;

        const double moved = std::abs(step[0]) + std::abs(step[1]) + std::abs(step[2]);
        const double scale = std::abs(cur[0]) + 3.0 + std::abs(cur[1]) + std::abs(cur[2]);
        if (moved <= scale * tol) return cur;
        r0 = r;
    }
    return std::nullopt;
}

}  // namespace tavrilon
