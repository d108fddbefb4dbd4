#pragma once
// Least squares through an orthogonal factorisation of the observation matrix
// itself: A = Q·R by Givens rotations, row by row, with R upper triangular of
// semi-bandwidth p. It solves what the normal equations cannot: their matrix
// AᵀA squares the condition number of A, so a well-posed fit can fail the
// Cholesky pivot test, while R carries the condition of A only.
//
// R is kept as n rows of p + 1 doubles: row r holds columns r .. r + p, the
// diagonal first. The rotations are kept (p + 1 per data row) so that one
// factorisation serves the data of every line.

#include <cstddef>
#include <span>
#include <vector>

#include "bspline/fitting/basis_table.hpp"
#include "values/point.hpp"

namespace tavrilon {

class BandQr {
public:
    // Factors the observation matrix A[i][j] = N_j(t_i) of the table for
    // `pole_count` poles.
    BandQr(const BasisTable& table, std::size_t pole_count);

    // False when A is singular to working precision: its estimated
    // reciprocal condition number (that of R) is not above machine epsilon,
    // so that some combination of poles is not determined by the data.
    bool full_rank() const noexcept { return full_rank_; }

    // 1 / (‖R‖₁·‖R⁻¹‖₁), the inverse norm estimated; 0 for a zero or NaN
    // diagonal entry.
    double reciprocal_condition() const;

    // Applies the rotations of data row `row` to its point q and to the
    // rotated right-hand side z (pole_count entries).
    void rotate(std::size_t row, Point3D q, std::span<Point3D> z) const noexcept;

    // Solves R·x = z in place.
    void back_substitute(std::span<Point3D> z) const noexcept;

    // The least-squares poles of one line, `point(k)` giving its data point k,
    // into `poles` (pole_count entries).
    template <class Data>
    void solve(Data&& point, std::span<Point3D> poles) const {
        for (Point3D& q : poles) q = {0.0, 0.0, 0.0};
        for (std::size_t i = 0; i < rows_; ++i) rotate(i, point(i), poles);
        back_substitute(poles);
    }

private:
    std::size_t p_;
    std::size_t rows_;
    std::vector<std::size_t> first_;  // first pole of each data row
    std::vector<double> r_;           // R, n rows of p + 1
    std::vector<double> rotations_;   // (c, s) for every entry of every data row
    bool full_rank_ = true;
};

}  // namespace tavrilon
