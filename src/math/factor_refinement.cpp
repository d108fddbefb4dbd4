/*
 * Improves approximate polynomial factors by Newton's method on the equations that tie their
 * coefficients to the target polynomial. Each entry point hands a shared loop its starting
 * parameters and a lambda that builds residuals, scales and Jacobian for given parameters. The
 * loop scales that system, solves for a correction and keeps the result only if the scaled
 * residual sum falls, so a poor start is never made worse by that measure.
 */
#include "math/factor_refinement.hpp"

#include <cmath>
#include <cstddef>

#include "math/linear_solve.hpp"
#include "values/fp.hpp"

namespace tavrilon {
namespace {

constexpr double kStop = 0x1p-53;
constexpr int kMaxSteps = 8;

// One equation: residual, scale and its row of the Jacobian.
template <std::size_t N>
struct System {
    std::array<double, N> residual{};
    std::array<double, N> scale{};
    SquareMatrix<N> jacobian{};
};

template <std::size_t N>
struct ScaledSystem {
    std::array<double, N> residual{};  // scaled residuals
    SquareMatrix<N> jacobian{};        // rows scaled alike
    double sum = 0.0;
};

// Dividing a residual and its Jacobian row by the same positive number leaves the exact Newton
// step unchanged, but makes the residuals relative, so equations of very different size can be
// summed and compared.
template <std::size_t N>
ScaledSystem<N> scale_system(const System<N>& s) noexcept {
    ScaledSystem<N> out;
    out.jacobian = s.jacobian;
    for (std::size_t k = 0; k < N; ++k) {
        double r = s.residual[k];
        // A zero scale means every term of the equation is zero; the row then stays as it is,
        // which avoids 0/0.
        if (s.scale[k] > 0.0) {
            r = r / s.scale[k];
            for (double& v : out.jacobian[k]) v = v / s.scale[k];
        }
        out.residual[k] = r;
        out.sum += std::fabs(r);
    }
    return out;
}

// `cur` is always the scaled system at `params`, so the two must be replaced together.
template <std::size_t N, class Build>
std::array<double, N> refine(std::array<double, N> params, Build build) noexcept {
    ScaledSystem<N> cur = scale_system(build(params));
    for (int accepted = 0; accepted < kMaxSteps; ++accepted) {
        if (cur.sum <= kStop || !is_finite(cur.sum)) break;
        const auto delta = solve_square<N>(cur.jacobian, cur.residual, 0.0);
        if (!delta) break;
        bool finite = true;
        for (double d : *delta) finite = finite && is_finite(d);
        if (!finite) break;
        std::array<double, N> candidate;
        for (std::size_t i = 0; i < N; ++i) candidate[i] = params[i] - (*delta)[i];
        ScaledSystem<N> next = scale_system(build(candidate));
        // Written negated so that a NaN sum also rejects the candidate.
        if (!(next.sum < cur.sum)) break;
        params = candidate;
        cur = next;
    }
    return params;
}

}  // namespace

// For example, (r, B, C) = (1, 2, 3) gives zero residuals for a = 2 - 1 = 1, b = 3 - 2 = 1, c =
// -3.
std::array<double, 3> refine_cubic_split(const std::array<double, 3>& start, double a, double b, double c) noexcept {
    return refine<3>(start, [=](const std::array<double, 3>& p) {
        const double r = p[0], bq = p[1], cq = p[2];
        System<3> s;
        s.residual = {bq - r - a, cq - r * bq - b, -r * cq - c};
        s.scale = {std::fabs(bq) + std::fabs(r) + std::fabs(a), std::fabs(r * bq) + std::fabs(cq) + std::fabs(b),
                   std::fabs(r * cq) + std::fabs(c)};
        // Columns follow the parameter order r, B, C, and rows the residual order.
        s.jacobian = {{{-1.0, 1.0, 0.0}, {-bq, -r, 1.0}, {-cq, 0.0, -r}}};
        return s;
    });
}

std::array<double, 4> refine_two_quadratics(const std::array<double, 4>& start,
                                            const std::array<double, 4>& m) noexcept {
    return refine<4>(start, [&m](const std::array<double, 4>& p) {
        const double b1 = p[0], c1 = p[1], b2 = p[2], c2 = p[3];
        System<4> s;
        s.residual = {b1 + b2 - m[3], c1 + c2 + b1 * b2 - m[2], b1 * c2 + b2 * c1 - m[1], c1 * c2 - m[0]};
        s.scale = {std::fabs(b1) + std::fabs(b2) + std::fabs(m[3]),
                   std::fabs(c1) + std::fabs(c2) + std::fabs(b1 * b2) + std::fabs(m[2]),
                   std::fabs(b1 * c2) + std::fabs(b2 * c1) + std::fabs(m[1]), std::fabs(c1 * c2) + std::fabs(m[0])};
        // Two equal quadratics make columns one and three identical, so the matrix is then
        // singular.
        s.jacobian = {{{1.0, 0.0, 1.0, 0.0}, {b2, 1.0, b1, 1.0}, {c2, b2, c1, b1}, {0.0, c2, 0.0, c1}}};
        return s;
    });
}

std::array<double, 4> refine_root_and_cubic(const std::array<double, 4>& start,
                                            const std::array<double, 4>& m) noexcept {
    return refine<4>(start, [&m](const std::array<double, 4>& p) {
        const double rho = p[0], e2 = p[1], e1 = p[2], e0 = p[3];
        System<4> s;
        // Rows run from the cubic coefficient m[3] down to the constant m[0], opposite to the
        // order of `m`.
        s.residual = {e2 - rho - m[3], e1 - rho * e2 - m[2], e0 - rho * e1 - m[1], -rho * e0 - m[0]};
        s.scale = {std::fabs(rho) + std::fabs(e2) + std::fabs(m[3]),
                   std::fabs(rho * e2) + std::fabs(e1) + std::fabs(m[2]),
                   std::fabs(rho * e1) + std::fabs(e0) + std::fabs(m[1]), std::fabs(rho * e0) + std::fabs(m[0])};
        s.jacobian = {{{-1.0, 1.0, 0.0, 0.0}, {-e2, -rho, 1.0, 0.0}, {-e1, 0.0, -rho, 1.0}, {-e0, 0.0, 0.0, -rho}}};
        return s;
    });
}

}  // namespace tavrilon
