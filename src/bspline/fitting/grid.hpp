#pragma once
// The fitting view of a point grid for surface fitting: validation, the shared
// parameters of both directions, the samplers of its rows and of the columns
// of a row pass, the deviation measures, and the row and column instances of
// interpolation, least squares and the pole-count search.
//
// Point (i, j) is row i, column j. Row i has the u parameter u[i], column j the
// v parameter v[j]. A row pass fits every grid row along v and leaves one row
// of P poles per grid row (row-major); a column pass fits the columns of those
// poles along u. Surface poles are row-major: pole (a, b) at a·P + b.

#include <cstddef>
#include <expected>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "bspline/bspline_errors.hpp"
#include "bspline/fitting/basis_table.hpp"
#include "bspline/fitting/fit_within.hpp"
#include "bspline/fitting/interpolation.hpp"
#include "bspline/fitting/least_squares.hpp"
#include "bspline/fitting/parameters.hpp"
#include "values/point.hpp"

namespace tavrilon {

class Grid {
public:
    // Fewer than two rows or a first row of fewer than two points:
    // TooFewPoints; a row whose length differs from the first row's:
    // PoleCountMismatch; then the u parameters (over the columns) and the v
    // parameters (over the rows), with their NonFinitePoint and
    // CoincidentPoints (the u pass sees every point). The grid borrows the
    // rows.
    static std::expected<Grid, BSplineConstructionError> make(std::span<const std::vector<Point3D>> rows,
                                                              Parametrization parametrization);

    std::size_t row_count() const noexcept { return rows_.size(); }
    std::size_t column_count() const noexcept { return rows_.front().size(); }
    std::span<const double> u_parameters() const noexcept { return u_; }
    std::span<const double> v_parameters() const noexcept { return v_; }
    const Point3D& point(std::size_t row, std::size_t column) const noexcept { return rows_[row][column]; }

    // Row sampler: data k of line `row` is point (row, k).
    auto row_sampler() const noexcept {
        return [this](std::size_t row, std::size_t k) { return point(row, k); };
    }

    // Sets deviation j (one per column) to the largest distance, over the grid
    // rows the poles cover, between point (i, j) and the row-pass fit of row i
    // at v[j]; NaN distances are ignored.
    void row_deviations(const BasisTable& v_table, std::span<const Point3D> row_poles, std::size_t poles_per_row,
                        std::span<double> deviations) const;

    // Sets deviation i (one per grid row) to the largest distance between
    // point (i, j) and the surface of `poles` (surface layout, P per row) at
    // (u[i], v[j]); NaN distances are ignored.
    void deviations(const BasisTable& u_table, const BasisTable& v_table, std::span<const Point3D> poles,
                    std::size_t poles_per_row, std::span<double> deviations) const;

    // Row instances: every grid row along v.
    std::vector<Point3D> interpolate_rows(const BasisTable& v_table) const;
    std::optional<std::vector<Point3D>> fit_rows(const BasisTable& v_table, std::size_t pole_count,
                                                 IllConditioned ill_conditioned) const;
    std::optional<Fit> fit_rows_within(std::size_t degree, double bound) const;
    // With `pole_count` poles per row on the knots least_squares_fit places
    // over the v parameters.
    std::optional<Fit> least_squares_rows(std::size_t degree, std::size_t pole_count) const;

private:
    Grid(std::span<const std::vector<Point3D>> rows, std::vector<double> u, std::vector<double> v)
        : rows_(rows), u_(std::move(u)), v_(std::move(v)) {}

    std::span<const std::vector<Point3D>> rows_;
    std::vector<double> u_;
    std::vector<double> v_;
};

// Column sampler over the poles of a row pass: data k of line b is pole b of
// row k, i.e. element k·line_count + b.
inline auto column_sampler(std::span<const Point3D> row_poles, std::size_t line_count) noexcept {
    return [row_poles, line_count](std::size_t line, std::size_t k) { return row_poles[k * line_count + line]; };
}

// Runs of `inner` points for each of `outer` lines, regrouped: element e of
// line i goes to position e·outer + i.
std::vector<Point3D> transposed(std::span<const Point3D> points, std::size_t outer, std::size_t inner);

// Column instances, over the P poles per row of a row pass; results in the
// surface layout.
std::vector<Point3D> interpolate_columns(const BasisTable& u_table, std::span<const Point3D> row_poles,
                                         std::size_t poles_per_row);
std::optional<std::vector<Point3D>> fit_columns(const BasisTable& u_table, std::size_t pole_count,
                                                std::span<const Point3D> row_poles, std::size_t poles_per_row,
                                                IllConditioned ill_conditioned);
// With `pole_count` poles per column on the knots least_squares_fit places
// over `u_parameters`.
std::optional<Fit> least_squares_columns(std::span<const double> u_parameters, std::size_t degree,
                                         std::size_t pole_count, std::span<const Point3D> row_poles,
                                         std::size_t poles_per_row);
// The fewest u poles keeping every grid point within `bound` of the surface.
// `v_table` is the table the row pass was fitted on.
std::optional<Fit> fit_columns_within(const Grid& grid, std::size_t degree, const BasisTable& v_table,
                                      std::span<const Point3D> row_poles, std::size_t poles_per_row, double bound);

}  // namespace tavrilon
