/*
 * Solves small dense linear systems by elimination with row exchanges, then back substitution. The
 * matrix and right side are taken by value where they are altered, so the caller's copies stay
 * intact. The scaled variant evens out the columns, runs the same elimination and converts the
 * unknowns back, while the fixed-size functions simply forward to it unscaled.
 */
#include "math/linear_solve.hpp"

#include <cmath>
#include <utility>

#include "values/fp.hpp"

namespace tavrilon {

template <std::size_t N>
std::optional<std::array<double, N>> solve_square(SquareMatrix<N> a, std::array<double, N> b, double rel_tol) noexcept {
    // Summed row by row, left to right, starting from the first entry.
    double sum = std::fabs(a[0][0]);
    for (std::size_t i = 0; i < N; ++i) {
        for (std::size_t j = (i == 0 ? 1 : 0); j < N; ++j) sum += std::fabs(a[i][j]);
    }
    const double threshold = max_ignoring_nan(sum, MIN_NORMAL) * rel_tol;

    // Before step k, the columns left of k are finished: rows from k down no longer depend on
    // those unknowns.
    for (std::size_t k = 0; k < N; ++k) {
        // The first row of largest magnitude wins; a NaN never wins, nor loses.
        std::size_t p = k;
        for (std::size_t r = k + 1; r < N; ++r) {
            if (std::fabs(a[r][k]) > std::fabs(a[p][k])) p = r;
        }
        // Exchanging whole equations, right side included, leaves the order of the unknowns
        // unchanged, so x needs no permutation afterwards.
        if (p != k) {
            std::swap(a[k], a[p]);
            std::swap(b[k], b[p]);
        }
        // A NaN pivot compares false here, so elimination continues and the result carries NaN
        // instead of being empty.
        if (threshold >= std::fabs(a[k][k])) return std::nullopt;
        for (std::size_t j = k + 1; j < N; ++j) {
            const double f = a[j][k] / a[k][k];
            for (std::size_t m = k; m < N; ++m) a[j][m] = a[j][m] - a[k][m] * f;
            b[j] = b[j] - f * b[k];
        }
    }

    std::array<double, N> x{};
    // Runs from the last row up, since row i needs every x[m] with m > i; the test decrements the
    // unsigned index without passing below zero.
    for (std::size_t i = N; i-- > 0;) {
        double s = b[i];
        for (std::size_t m = i + 1; m < N; ++m) s = s - a[i][m] * x[m];
        x[i] = s / a[i][i];
    }
    return x;
}

// The template bodies live in this file, so another N needs its own instantiation here to link.
template std::optional<std::array<double, 3>> solve_square<3>(SquareMatrix<3>, std::array<double, 3>, double) noexcept;
template std::optional<std::array<double, 4>> solve_square<4>(SquareMatrix<4>, std::array<double, 4>, double) noexcept;

template <std::size_t N>
std::optional<std::array<double, N>> solve_scaled_columns(SquareMatrix<N> a, const std::array<double, N>& b,
                                                          double rel_tol) noexcept {
    std::array<double, N> scale{};
    for (std::size_t j = 0; j < N; ++j) {
        double largest = 0.0;
        for (std::size_t i = 0; i < N; ++i) largest = max_ignoring_nan(largest, std::fabs(a[i][j]));
        scale[j] = largest > 0.0 && is_finite(largest) ? largest : 1.0;
        for (std::size_t i = 0; i < N; ++i) a[i][j] = a[i][j] / scale[j];
    }
    std::optional<std::array<double, N>> x = solve_square<N>(a, b, rel_tol);
    if (x) {
        // Dividing a column by its scale multiplies its unknown by it: with scale 4, a solved 8
        // means x = 2.
        for (std::size_t j = 0; j < N; ++j) (*x)[j] = (*x)[j] / scale[j];
    }
    return x;
}

template std::optional<std::array<double, 3>> solve_scaled_columns<3>(SquareMatrix<3>, const std::array<double, 3>&,
                                                                      double) noexcept;
template std::optional<std::array<double, 4>> solve_scaled_columns<4>(SquareMatrix<4>, const std::array<double, 4>&,
                                                                      double) noexcept;

std::optional<std::array<double, 3>> solve_3x3(const SquareMatrix<3>& a, const std::array<double, 3>& b,
                                               double rel_tol) noexcept {
    return solve_square<3>(a, b, rel_tol);
}

std::optional<std::array<double, 4>> solve_4x4(const SquareMatrix<4>& a, const std::array<double, 4>& b,
                                               double rel_tol) noexcept {
    return solve_square<4>(a, b, rel_tol);
}

}  // namespace tavrilon
