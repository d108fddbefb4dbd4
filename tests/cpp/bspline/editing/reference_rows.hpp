#pragma once
// The vocabulary of the straightforward editing references: every row of an
// edited direction (the one row of a curve, each grid line of a surface) as
// its own list of homogeneous values, (w·x, w·y, w·z, w) or (x, y, z, 1)
// without weights, edited one row at a time by the textbook algorithms.

#include <cstddef>
#include <span>
#include <vector>

#include "bspline/homogeneous.hpp"
#include "bspline/pole_rows.hpp"
#include "values/point.hpp"

namespace tavrilon::reference {

using Row = std::vector<HomogeneousPoint>;

// a·x + b·y, coordinate by coordinate.
inline HomogeneousPoint mix(double a, const HomogeneousPoint& x, double b, const HomogeneousPoint& y) noexcept {
    return {a * x[0] + b * y[0], a * x[1] + b * y[1], a * x[2] + b * y[2], a * x[3] + b * y[3]};
}

// The rows of poles (and weights; none: w = 1) laid out by `layout`: entry e
// of the group at position j of outer row o is position j of row o·g + e.
std::vector<Row> rows_of(std::span<const Point3D> poles, std::span<const double> weights, PoleLayout layout);

// Edited rows back in the layout. With weights, the first `kept_front` and
// the last `kept_back` positions of each row are the given poles and weights
// themselves (the edit copied them), the others (X·r, Y·r, Z·r) with
// r = 1 / W and weight W; without weights every position is (X, Y, Z).
CartesianPoles cartesian(const std::vector<Row>& rows, std::span<const Point3D> poles, std::span<const double> weights,
                         PoleLayout layout, std::size_t kept_front, std::size_t kept_back);

// Index of the knot span holding u among the open flat knots U of a degree-p
// direction (Piegl and Tiller A2.1): U[s] <= u < U[s + 1], the last span for
// the domain end.
std::size_t find_span(std::size_t p, std::span<const double> U, double u);

}  // namespace tavrilon::reference
