#pragma once
// Gaussian elimination with partial pivoting for small square systems.

#include <array>
#include <cstddef>
#include <optional>

namespace tavrilon {

template <std::size_t N>
using SquareMatrix = std::array<std::array<double, N>, N>;  // row-major: row i is equation i

// Solves A·x = b. Nothing when a pivot's magnitude is at or below
// max(Σ|A_ij|, 2^-1022)·rel_tol (a NaN sum counts as 2^-1022); with rel_tol = 0
// only an exactly zero pivot fails. Compiled for N = 3 and N = 4.
template <std::size_t N>
std::optional<std::array<double, N>> solve_square(SquareMatrix<N> a, std::array<double, N> b, double rel_tol) noexcept;

extern template std::optional<std::array<double, 3>> solve_square<3>(SquareMatrix<3>, std::array<double, 3>,
                                                                     double) noexcept;
extern template std::optional<std::array<double, 4>> solve_square<4>(SquareMatrix<4>, std::array<double, 4>,
                                                                     double) noexcept;

// Solves A·x = b with every column of A first divided by its largest
// magnitude (1 for a zero or non-finite one) and x scaled back: unknowns of
// very different scales (a parameter that moves a point a billion times
// faster than another) do not read as a singular system. Compiled for N = 3
// and N = 4.
template <std::size_t N>
std::optional<std::array<double, N>> solve_scaled_columns(SquareMatrix<N> a, const std::array<double, N>& b,
                                                          double rel_tol) noexcept;

extern template std::optional<std::array<double, 3>> solve_scaled_columns<3>(SquareMatrix<3>,
                                                                             const std::array<double, 3>&,
                                                                             double) noexcept;
extern template std::optional<std::array<double, 4>> solve_scaled_columns<4>(SquareMatrix<4>,
                                                                             const std::array<double, 4>&,
                                                                             double) noexcept;

std::optional<std::array<double, 3>> solve_3x3(const SquareMatrix<3>& a, const std::array<double, 3>& b,
                                               double rel_tol) noexcept;
std::optional<std::array<double, 4>> solve_4x4(const SquareMatrix<4>& a, const std::array<double, 4>& b,
                                               double rel_tol) noexcept;

}  // namespace tavrilon
