#pragma once
// Newton refinement of a factorization on its own coefficient equations: the
// coefficients of the factors are the unknowns, and each equation sets a
// coefficient of their product equal to the target. Each equation's residual
// is divided by the sum of the magnitudes of its terms; iteration stops when the
// sum of scaled residuals is at most 2^-53 (or not finite), the linear solve
// fails, a correction is not finite, a step does not strictly lower the sum, or
// after 8 accepted steps. The last accepted parameters are returned.

#include <array>

namespace tavrilon {

// x^3 + a x^2 + b x + c = (x - r)(x^2 + B x + C); parameters (r, B, C).
std::array<double, 3> refine_cubic_split(const std::array<double, 3>& r_b_c, double a, double b, double c) noexcept;

// x^4 + m3 x^3 + m2 x^2 + m1 x + m0 = (x^2 + B1 x + C1)(x^2 + B2 x + C2);
// parameters (B1, C1, B2, C2); `monic` = (m0, m1, m2, m3).
std::array<double, 4> refine_two_quadratics(const std::array<double, 4>& b1_c1_b2_c2,
                                            const std::array<double, 4>& monic) noexcept;

// x^4 + m3 x^3 + m2 x^2 + m1 x + m0 = (x - ρ)(x^3 + e2 x^2 + e1 x + e0);
// parameters (ρ, e2, e1, e0); `monic` = (m0, m1, m2, m3).
std::array<double, 4> refine_root_and_cubic(const std::array<double, 4>& rho_e2_e1_e0,
                                            const std::array<double, 4>& monic) noexcept;

}  // namespace tavrilon
