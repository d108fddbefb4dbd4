#pragma once
// Knot insertion the straightforward way, the reference for the insertion
// kernel and its fast paths: whole rows refined by Piegl and Tiller's A5.4,
// a periodic direction unrolled over many periods with every period's copy
// of each value inserted, one period read back.

#include <cstddef>
#include <expected>
#include <span>
#include <vector>

#include "bspline/bspline_errors.hpp"
#include "bspline/editing/editing.hpp"
#include "reference_rows.hpp"

namespace tavrilon::reference {

// Piegl and Tiller A5.4 on one row of the open flat knots U: the sorted
// values X (inside the domain) inserted; `merged` is U and X merged.
Row refine_row(std::size_t p, std::span<const double> U, std::span<const double> merged, std::span<const double> X,
               const Row& row);

// U and the sorted X merged, each value after the knots equal to it.
std::vector<double> merged(std::span<const double> U, std::span<const double> X);

// Each listed value inserted once into the direction of `knots`, the poles
// laid out by `layout`: what editing::Insertion gives.
std::expected<editing::EditResult, KnotInsertionError> insert(const KnotVector& knots, std::span<const Point3D> poles,
                                                              std::span<const double> weights, PoleLayout layout,
                                                              std::span<const double> values);

}  // namespace tavrilon::reference
