/*
 * Fits a rectangular grid of points by two passes of curve fitting, first along the rows in v and
 * then down the resulting columns of poles in u. Grid holds the points and one shared parameter
 * vector per direction, so all lines of a pass can use one basis table. The row pass yields
 * row_poles, which the free column functions take as their data. Column results come out line by
 * line and are transposed, so poles end up stored row by row, as Grid::deviations reads them.
 */
#include "bspline/fitting/grid.hpp"

#include "bspline/fitting/least_squares.hpp"
#include "values/fp.hpp"

namespace tavrilon {

std::expected<Grid, BSplineConstructionError> Grid::make(std::span<const std::vector<Point3D>> rows,
                                                         Parametrization parametrization) {
    // The size test comes first, so front() is not called on an empty input.
    if (rows.size() < 2 || rows.front().size() < 2) return std::unexpected(BSplineConstructionError::TooFewPoints);
    const std::size_t columns = rows.front().size();
    for (const auto& row : rows) {
        if (row.size() != columns) return std::unexpected(BSplineConstructionError::PoleCountMismatch);
    }
    // The u parameters run down the columns, the v parameters along the rows.
    auto u = shared_parameters(columns, rows.size(), parametrization,
                               [&](std::size_t column, std::size_t k) { return rows[k][column]; });
    if (!u) return std::unexpected(u.error());
    auto v = shared_parameters(rows.size(), columns, parametrization,
                               [&](std::size_t row, std::size_t k) { return rows[row][k]; });
    if (!v) return std::unexpected(v.error());
    return Grid(rows, std::move(*u), std::move(*v));
}

// Writes one value per v parameter: the worst distance in that column over all rows that row_poles
// covers. This is the per-index form the knot search expects when many lines share one knot
// vector. Rows without poles are not measured.
void Grid::row_deviations(const BasisTable& v_table, std::span<const Point3D> row_poles, std::size_t poles_per_row,
                          std::span<double> deviations) const {
    for (double& d : deviations) d = 0.0;
    const std::size_t covered = poles_per_row == 0 ? 0 : row_poles.size() / poles_per_row;
    const std::size_t rows = covered < row_count() ? covered : row_count();
    for (std::size_t i = 0; i < rows; ++i) {
        const auto poles = row_poles.subspan(i * poles_per_row, poles_per_row);
        for (std::size_t j = 0; j < column_count(); ++j) {
            const double d = distance(point(i, j), v_table.point(j, poles));
            deviations[j] = max_ignoring_nan(deviations[j], d);
        }
    }
}

// Writes one value per u parameter, the worst distance along that grid row. Blending the poles in
// u once per row gives a plain curve in v, so each point of the row then needs only a v
// evaluation.
void Grid::deviations(const BasisTable& u_table, const BasisTable& v_table, std::span<const Point3D> poles,
                      std::size_t poles_per_row, std::span<double> deviations) const {
    const std::size_t u_poles = poles_per_row == 0 ? 0 : poles.size() / poles_per_row;
    std::vector<Point3D> section(poles_per_row);
    for (std::size_t i = 0; i < row_count(); ++i) {
        // The u-section at u[i]: one point per v pole.
        const std::size_t first = u_table.first_pole(i);
        const auto values = u_table.values(i);
        const std::size_t available = first < u_poles ? u_poles - first : 0;
        const std::size_t count = values.size() < available ? values.size() : available;
        for (std::size_t b = 0; b < poles_per_row; ++b) {
            double x = 0.0;
            double y = 0.0;
            double z = 0.0;
            for (std::size_t k = 0; k < count; ++k) {
                // Pole (a, b) sits at a * poles_per_row + b. With 4 poles per row, first = 2, k =
                // 1 and b = 3, the index is 3 * 4 + 3 = 15.
                const Point3D& q = poles[(first + k) * poles_per_row + b];
                x += values[k] * q.x;
                y += values[k] * q.y;
                z += values[k] * q.z;
            }
            section[b] = {x, y, z};
        }
        double worst = 0.0;
        for (std::size_t j = 0; j < column_count(); ++j) {
            worst = max_ignoring_nan(worst, distance(point(i, j), v_table.point(j, section)));
        }
        deviations[i] = worst;
    }
}

std::vector<Point3D> Grid::interpolate_rows(const BasisTable& v_table) const {
    return interpolation(v_table, row_count(), row_sampler());
}

std::optional<std::vector<Point3D>> Grid::fit_rows(const BasisTable& v_table, std::size_t pole_count,
                                                   IllConditioned ill_conditioned) const {
    return least_squares(v_table, pole_count, row_count(), ill_conditioned, row_sampler());
}

// Each trial fits all rows on the same knots, and the search judges them together through the
// column-wise worst distances.
std::optional<Fit> Grid::fit_rows_within(std::size_t degree, double bound) const {
    const auto fit = [&](std::size_t knot_count, const BasisTable& table,
                         std::span<double> deviations) -> FitCallback::Result {
        const std::size_t n = knot_count - degree - 1;
        auto poles = fit_rows(table, n, IllConditioned::Refuse);
        // Deviations are written only on success; an empty result ends the adaptive phase, or
        // counts as a failed pole count in the later search.
        if (poles) row_deviations(table, *poles, n, deviations);
        return poles;
    };
    // FitSearch keeps only a reference to the callback, so fit must be a named local that outlives
    // the search.
    return fit_within_fewest(FitSearch{v_, degree, fit, bound});
}

std::optional<Fit> Grid::least_squares_rows(std::size_t degree, std::size_t pole_count) const {
    return least_squares_fit(v_, pole_count, degree, row_count(), row_sampler());
}

// Turns outer lines of inner points into inner lines of outer points. For outer = 2 and inner = 3,
// a b c d e f becomes a d b e c f.
std::vector<Point3D> transposed(std::span<const Point3D> points, std::size_t outer, std::size_t inner) {
    std::vector<Point3D> out(outer * inner);
    for (std::size_t e = 0; e < inner; ++e) {
        for (std::size_t i = 0; i < outer; ++i) out[e * outer + i] = points[i * inner + e];
    }
    return out;
}

// Each of the poles_per_row columns is a line with as many poles as u_table has rows, which is why
// those two counts drive the transposition.
std::vector<Point3D> interpolate_columns(const BasisTable& u_table, std::span<const Point3D> row_poles,
                                         std::size_t poles_per_row) {
    const auto lines = interpolation(u_table, poles_per_row, column_sampler(row_poles, poles_per_row));
    return transposed(lines, poles_per_row, u_table.rows());
}

std::optional<std::vector<Point3D>> fit_columns(const BasisTable& u_table, std::size_t pole_count,
                                                std::span<const Point3D> row_poles, std::size_t poles_per_row,
                                                IllConditioned ill_conditioned) {
    auto lines = least_squares(u_table, pole_count, poles_per_row, ill_conditioned,
                               column_sampler(row_poles, poles_per_row));
    // Checked before transposing, since a failed fit has no lines to reorder.
    if (!lines) return std::nullopt;
    return transposed(*lines, poles_per_row, pole_count);
}

std::optional<Fit> least_squares_columns(std::span<const double> u_parameters, std::size_t degree,
                                         std::size_t pole_count, std::span<const Point3D> row_poles,
                                         std::size_t poles_per_row) {
    auto lines = least_squares_fit(u_parameters, pole_count, degree, poles_per_row,
                                   column_sampler(row_poles, poles_per_row));
    if (!lines) return std::nullopt;
    // Only the poles change order; the knots belong to the u direction and are shared by all
    // columns.
    lines->poles = transposed(lines->poles, poles_per_row, pole_count);
    return lines;
}

// The columns are fitted to row_poles, but the deviation is measured against the original grid
// points, so the bound covers the error of both passes together. v_table must therefore be the
// table on whose knots row_poles were fitted. If the row pass has already used up the bound,
// adding u poles may not bring the result within it.
std::optional<Fit> fit_columns_within(const Grid& grid, std::size_t degree, const BasisTable& v_table,
                                      std::span<const Point3D> row_poles, std::size_t poles_per_row, double bound) {
    const auto fit = [&](std::size_t knot_count, const BasisTable& table,
                         std::span<double> deviations) -> FitCallback::Result {
        auto poles = fit_columns(table, knot_count - degree - 1, row_poles, poles_per_row, IllConditioned::Refuse);
        if (poles) grid.deviations(table, v_table, *poles, poles_per_row, deviations);
        return poles;
    };
    return fit_within_fewest(FitSearch{grid.u_parameters(), degree, fit, bound});
}

}  // namespace tavrilon
