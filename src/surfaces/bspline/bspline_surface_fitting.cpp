/*
 * Fits a surface to a grid of points in two passes of curve fitting. The row pass turns the points
 * into row poles along v, and the column pass takes those poles as its data along u, so what it
 * returns is already the pole grid of the surface. One entry point is given the pole counts, while
 * the other searches for them under a deviation bound and interpolates a direction where the
 * search finds nothing. The v knots come from the row pass and the u knots from the column pass.
 */
#include "surfaces/bspline/bspline_surface_fitting.hpp"

#include <optional>
#include <utility>

#include "bspline/fitting/basis_table.hpp"
#include "bspline/fitting/grid.hpp"
#include "bspline/fitting/knot_placement.hpp"

namespace tavrilon {

namespace {

using E = BSplineConstructionError;

bool degree_in_range(std::size_t degree) { return degree >= 1 && degree <= MAX_BSPLINE_DEGREE; }

// A pole count of 0 counts as 0, not as -1: every degree (>= 1) exceeds it.
bool degree_fits_poles(std::size_t degree, std::size_t pole_count) {
    // Testing for zero first matters because 0 - 1 wraps to the largest size_t, which any degree
    // would fit. Degree 3 needs at least 4 poles.
    return pole_count != 0 && degree <= pole_count - 1;
}

// The surface of a fit: open clamped flat knots in both directions and the
// row-major poles they call for, consistent by construction.
BSplineSurface surface_of(std::size_t u_degree, std::vector<double> u_knots, std::size_t v_degree,
                          std::vector<double> v_knots, std::vector<Point3D> poles) {
    return BSplineSurface::from_parts(KnotVector::from_flat(u_degree, std::move(u_knots), false),
                                      KnotVector::from_flat(v_degree, std::move(v_knots), false), std::move(poles),
                                      std::nullopt);
}

}  // namespace

std::expected<BSplineSurface, BSplineConstructionError> approximate_surface(
    std::span<const std::vector<Point3D>> points, std::size_t u_degree, std::size_t v_degree, std::size_t u_pole_count,
    std::size_t v_pole_count, Parametrization parametrization) {
    if (!degree_in_range(u_degree) || !degree_in_range(v_degree)) return std::unexpected(E::DegreeOutOfRange);
    auto grid = Grid::make(points, parametrization);
    if (!grid) return std::unexpected(grid.error());
    if (!degree_fits_poles(u_degree, u_pole_count)) return std::unexpected(E::DegreeTooHighForPoints);
    if (grid->row_count() < u_pole_count) return std::unexpected(E::TooManyPoles);
    if (!degree_fits_poles(v_degree, v_pole_count)) return std::unexpected(E::DegreeTooHighForPoints);
    if (grid->column_count() < v_pole_count) return std::unexpected(E::TooManyPoles);
    std::optional<Fit> rows = grid->least_squares_rows(v_degree, v_pole_count);
    if (!rows) return std::unexpected(E::PoleCountMismatch);
    // The data here are the row poles, not the grid points: one row of v_pole_count poles for each
    // row of the grid.
    std::optional<Fit> surface = least_squares_columns(grid->u_parameters(), u_degree, u_pole_count, rows->poles,
                                                       v_pole_count);
    if (!surface) return std::unexpected(E::PoleCountMismatch);
    return surface_of(u_degree, std::move(surface->knots), v_degree, std::move(rows->knots), std::move(surface->poles));
}

std::expected<BSplineSurface, BSplineConstructionError> approximate_surface_within(
    std::span<const std::vector<Point3D>> points, std::size_t u_degree, std::size_t v_degree, double max_deviation,
    Parametrization parametrization) {
    if (!degree_in_range(u_degree) || !degree_in_range(v_degree)) return std::unexpected(E::DegreeOutOfRange);
    auto grid = Grid::make(points, parametrization);
    if (!grid) return std::unexpected(grid.error());
    // The subtractions need counts of at least 1, so this test has to follow the grid check.
    // Degree 3 needs 4 rows or columns.
    if (u_degree > grid->row_count() - 1 || v_degree > grid->column_count() - 1) {
        return std::unexpected(E::DegreeTooHighForPoints);
    }
    // Rows first, within 0.8 of the bound; interpolated when nothing fits.
    std::optional<Fit> rows = grid->fit_rows_within(v_degree, 0.8 * max_deviation);
    // The table is built before the knots are moved into the fit, since it is computed from them.
    if (!rows) {
        std::vector<double> knots = averaged_knots(grid->v_parameters(), v_degree);
        const BasisTable table(knots, v_degree, grid->v_parameters());
        rows = Fit{std::move(knots), grid->interpolate_rows(table)};
    }
    const BasisTable v_table(rows->knots, v_degree, grid->v_parameters());
    // The search chooses the number of poles per row, so it is recovered from the total: 60 row
    // poles over 10 grid rows give 6.
    const std::size_t n_v = rows->poles.size() / grid->row_count();
    // Then the columns against the whole surface and the whole bound.
    std::optional<Fit> surface = fit_columns_within(*grid, u_degree, v_table, rows->poles, n_v, max_deviation);
    // Interpolated columns pass through the row poles at the grid's u parameters, so apart from
    // rounding only the deviation of the row pass remains there.
    if (!surface) {
        std::vector<double> knots = averaged_knots(grid->u_parameters(), u_degree);
        const BasisTable table(knots, u_degree, grid->u_parameters());
        surface = Fit{std::move(knots), interpolate_columns(table, rows->poles, n_v)};
    }
    return surface_of(u_degree, std::move(surface->knots), v_degree, std::move(rows->knots), std::move(surface->poles));
}

}  // namespace tavrilon
