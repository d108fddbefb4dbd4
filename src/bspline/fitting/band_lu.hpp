#pragma once
// The banded collocation system of interpolation: assembly from a basis table,
// LU factorisation without pivoting and substitution for points.
//
// An n x n band of semi-bandwidth l is stored as n rows of 2l + 1 doubles;
// entry (i, j), |j - i| <= l, lives in row i at position l + j - i.

#include <cstddef>
#include <span>
#include <vector>

#include "bspline/fitting/basis_table.hpp"
#include "values/point.hpp"

namespace tavrilon {

// The collocation matrix A[i][j] = N_j(t_i) of a square table (as many rows as
// poles) with semi-bandwidth degree - 1; values outside the band are dropped.
std::vector<double> collocation_band(const BasisTable& table);

// Doolittle LU in place: multipliers of the unit lower factor left of the
// diagonal, the upper factor on and right of it. No pivoting and no pivot test:
// a zero pivot leaves infinities and NaNs.
void factor_band(std::span<double> band, std::size_t half_width);

// Solves the factored system for x, y and z together, in place.
void substitute_band(std::span<const double> band, std::size_t half_width, std::span<Point3D> points);

}  // namespace tavrilon
