#pragma once
// The normal equations of least squares in symmetric band form: assembly from
// a basis table, Cholesky factorisation and substitution for points.
//
// An n x n symmetric matrix of semi-bandwidth p keeps its lower band as n rows
// of p + 1 doubles: row r holds columns r - p .. r, so entry (r, c), c <= r,
// lives at position p - (r - c) and the diagonal is last. Positions left of
// column 0 stay zero.

#include <cstddef>
#include <span>
#include <vector>

#include "bspline/fitting/basis_table.hpp"
#include "values/point.hpp"

namespace tavrilon {

// M = AᵀA of the table (A[i][j] = N_j(t_i)) for `pole_count` poles, lower band.
std::vector<double> normal_band(const BasisTable& table, std::size_t pole_count);

// Cholesky M = L·Lᵀ in place. Refuses (false) at the first pivot that is NaN or
// not above 1e-12 times the largest diagonal entry of M.
bool factor_symmetric_band(std::span<double> band, std::size_t half_width);

// Solves L·Lᵀ·x = b in place for x, y and z together.
void substitute_symmetric_band(std::span<const double> band, std::size_t half_width, std::span<Point3D> points);

}  // namespace tavrilon
