#pragma once
// B-spline surfaces fitted to a grid of points points[i][j] (row i at the u
// parameter u_i, column j at v_j, both shared by the whole grid). The fit is
// separable: every row is fitted along v on one shared knot vector, then every
// column of those row poles along u. Results are polynomial, clamped and
// non-periodic, with the domain [0, 1] in both directions.

#include <cstddef>
#include <expected>
#include <span>
#include <vector>

#include "bspline/bspline_errors.hpp"
#include "bspline/fitting/parameters.hpp"
#include "surfaces/bspline/bspline_surface.hpp"
#include "values/point.hpp"

namespace tavrilon {

// u_pole_count x v_pole_count poles minimising the squared distances to the
// grid points at their parameters. Checks, first failure winning: the degrees
// (1 to 25), the grid (TooFewPoints, PoleCountMismatch for a ragged grid,
// NonFinitePoint, CoincidentPoints in u, then v), then u degree against u poles, u poles
// against the rows, v degree against v poles, v poles against the columns; a
// system without solution gives PoleCountMismatch.
std::expected<BSplineSurface, BSplineConstructionError> approximate_surface(
    std::span<const std::vector<Point3D>> points, std::size_t u_degree, std::size_t v_degree, std::size_t u_pole_count,
    std::size_t v_pole_count, Parametrization parametrization);

// The fewest poles found that keep every grid point within max_deviation of
// the surface at its parameters: the rows are fitted within 0.8·max_deviation
// first, then the columns against the whole bound. A direction where no fit is
// found (always so for a negative or NaN bound) is interpolated. Checks: the
// degrees, the grid, then each degree against its point count.
std::expected<BSplineSurface, BSplineConstructionError> approximate_surface_within(
    std::span<const std::vector<Point3D>> points, std::size_t u_degree, std::size_t v_degree, double max_deviation,
    Parametrization parametrization);

}  // namespace tavrilon
