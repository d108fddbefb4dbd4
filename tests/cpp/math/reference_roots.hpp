#pragma once
// An oracle for the polynomial root solvers that shares nothing with them:
// every complex root of the polynomial with the given double coefficients,
// found in long double by Durand-Kerner iteration and polished by Newton,
// and the sizes that say how far rounding lets a root move.

#include <complex>
#include <span>
#include <vector>

namespace tavrilon::reference {

using Complex = std::complex<long double>;

// The roots, with multiplicity, of the polynomial (lowest degree first; high
// zeros ignored, low zeros give exact roots 0). Empty for degree 0.
std::vector<Complex> polynomial_roots(std::span<const double> coefficients);

// Σ C(i, m)·a_i·x^(i-m): the m-th Taylor coefficient at x (p(x) for m = 0).
long double taylor(std::span<const double> coefficients, std::size_t m, long double x);

// Σ |a_i|·|x|^i: the size of the terms whose rounding moves p(x).
long double term_size(std::span<const double> coefficients, long double x);

// How far rounding the coefficients and evaluating in double can move a
// cluster of m roots at x: (2^-50·term_size / |m-th Taylor coefficient|)^(1/m);
// infinite where that coefficient vanishes.
long double cluster_radius(std::span<const double> coefficients, std::size_t m, long double x);

}  // namespace tavrilon::reference
