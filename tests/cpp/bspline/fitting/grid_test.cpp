/*
 * Exercises the fitting of a surface to a rectangular grid of points as two passes of curve
 * fitting. The grid first gets one set of parameters for each direction; the rows are then fitted
 * along v, and their poles serve as the data for the fit along u, which yields the surface poles.
 * Interpolation, least squares with a given pole count and the search for few poles within a bound
 * all keep this order. The results are compared with solves of single lines or with a surface
 * summed independently from the recursive basis.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "bspline/fitting/grid.hpp"
#include "bspline/fitting/knot_placement.hpp"
#include "bspline/fitting/least_squares.hpp"
#include "fitting_support.hpp"

namespace tavrilon {
namespace {

using E = BSplineConstructionError;
using testing_support::dense_basis;

// A gently curved 4 x 5 grid with uneven spacing.
std::vector<std::vector<Point3D>> tiny_grid() {
    // The row index follows u and the index inside a row follows v, so rows[i][j] belongs to u
    // parameter i and v parameter j.
    std::vector<std::vector<Point3D>> rows;
    const double us[] = {0.0, 0.7, 1.5, 3.0};
    const double vs[] = {0.0, 0.4, 1.0, 1.3, 2.2};
    for (const double u : us) {
        std::vector<Point3D> row;
        for (const double v : vs) row.push_back({u, v, std::sin(u) * std::cos(v) + 0.1 * u * v});
        rows.push_back(row);
    }
    return rows;
}

// The surface point Σ_a Σ_b N_a(u)·M_b(v)·P(a, b) from the recursive basis.
Point3D surface_point(std::span<const double> u_knots, std::size_t u_degree, std::span<const double> v_knots,
                      std::size_t v_degree, std::span<const Point3D> poles, double u, double v) {
    const std::vector<double> uu{u};
    const std::vector<double> vv{v};
    // dense_basis returns a row for each parameter, so with one parameter [0] holds the values of
    // all basis functions, zeros included, and the sum below needs no span search.
    const auto nu = dense_basis(u_knots, u_degree, uu)[0];
    const auto nv = dense_basis(v_knots, v_degree, vv)[0];
    Point3D s{0, 0, 0};
    for (std::size_t a = 0; a < nu.size(); ++a) {
        for (std::size_t b = 0; b < nv.size(); ++b) {
            // v runs fastest in the pole array: with 5 poles along v, pole (2, 3) is at 2 · 5 + 3
            // = 13.
            const Point3D& q = poles[a * nv.size() + b];
            const double w = nu[a] * nv[b];
            s = {s.x + w * q.x, s.y + w * q.y, s.z + w * q.z};
        }
    }
    return s;
}

TEST(FittingGrid, ValidationInOrder) {
    const auto c = Parametrization::Centripetal;
    const auto good = tiny_grid();
    EXPECT_TRUE(Grid::make(good, c));
    // A single row leaves no step along u. An empty grid gives the same error, so the row count
    // has to be tested before the first row is read.
    EXPECT_EQ(Grid::make(std::vector<std::vector<Point3D>>{good[0]}, c).error(), E::TooFewPoints);
    EXPECT_EQ(Grid::make(std::vector<std::vector<Point3D>>{}, c).error(), E::TooFewPoints);
    // A first row of one point is too few points ...
    auto short_first = good;
    short_first[0].resize(1);
    EXPECT_EQ(Grid::make(short_first, c).error(), E::TooFewPoints);
    // ... a later short row is a row of the wrong length, even of one point.
    auto short_later = good;
    short_later[2].resize(1);
    EXPECT_EQ(Grid::make(short_later, c).error(), E::PoleCountMismatch);
    auto long_later = good;
    long_later[3].push_back({9, 9, 9});
    EXPECT_EQ(Grid::make(long_later, c).error(), E::PoleCountMismatch);
    // Rows that are all one point: the u parameters still exist, the v ones
    // do not.
    std::vector<std::vector<Point3D>> collapsed_rows;
    // Each row has length zero, while the columns still run from x = 0 to x = 2. Parameters in one
    // direction are not enough: the whole grid is refused.
    for (int i = 0; i < 3; ++i) collapsed_rows.push_back(std::vector<Point3D>(4, Point3D{1.0 * i, 0, 0}));
    EXPECT_EQ(Grid::make(collapsed_rows, c).error(), E::CoincidentPoints);
}

TEST(FittingGrid, SharedParametersOfBothDirections) {
    const auto rows = tiny_grid();
    const auto grid = Grid::make(rows, Parametrization::Chordal);
    ASSERT_TRUE(grid);
    EXPECT_EQ(grid->row_count(), 4u);
    EXPECT_EQ(grid->column_count(), 5u);
    ASSERT_EQ(grid->u_parameters().size(), 4u);
    ASSERT_EQ(grid->v_parameters().size(), 5u);
    EXPECT_EQ(grid->u_parameters().front(), 0.0);
    EXPECT_EQ(grid->u_parameters().back(), 1.0);
    EXPECT_EQ(grid->v_parameters().back(), 1.0);
    // The u parameters are the shared parameters of the columns.
    const auto u = shared_parameters(5, 4, Parametrization::Chordal,
                                     [&](std::size_t column, std::size_t k) { return rows[k][column]; });
    // The lines here are the 5 columns of 4 points each, hence the swapped access rows[k][column].
    // Equality is exact, so both sides must come from the same computation.
    EXPECT_EQ(std::vector<double>(grid->u_parameters().begin(), grid->u_parameters().end()), *u);
}

TEST(FittingGrid, RowAndColumnInterpolationPassThroughEveryPoint) {
    const auto rows = tiny_grid();
    const auto grid = *Grid::make(rows, Parametrization::Centripetal);
    // The degrees differ, 3 along v and 2 along u, as do the point counts, so a mix-up of the two
    // directions would show.
    const auto v_knots = averaged_knots(grid.v_parameters(), 3);
    const auto u_knots = averaged_knots(grid.u_parameters(), 2);
    const BasisTable v_table(v_knots, 3, grid.v_parameters());
    const BasisTable u_table(u_knots, 2, grid.u_parameters());
    const auto row_poles = grid.interpolate_rows(v_table);
    ASSERT_EQ(row_poles.size(), 20u);
    // There is one entry for each of the 5 v parameters. The start value 7.0 is far above the
    // tolerance, so an entry left unwritten fails the check.
    std::vector<double> row_dev(5, 7.0);
    grid.row_deviations(v_table, row_poles, 5, row_dev);
    for (const double d : row_dev) EXPECT_LT(d, 1e-14);

    // The 5 is the number of poles in a row. The columns pass through the row poles, not through
    // the grid points, so the rows have to be solved first.
    const auto poles = interpolate_columns(u_table, row_poles, 5);
    ASSERT_EQ(poles.size(), 20u);
    for (std::size_t i = 0; i < 4; ++i) {
        for (std::size_t j = 0; j < 5; ++j) {
            const Point3D s = surface_point(u_knots, 2, v_knots, 3, poles, grid.u_parameters()[i],
                                            grid.v_parameters()[j]);
            EXPECT_LT(distance(s, rows[i][j]), 1e-13) << i << ", " << j;
        }
    }
    // This time there is one entry for each of the 4 u parameters, and both tables are needed
    // because the finished surface is measured.
    std::vector<double> dev(4, 7.0);
    grid.deviations(u_table, v_table, poles, 5, dev);
    for (const double d : dev) EXPECT_LT(d, 1e-13);
    // The corner poles are the corner points.
    EXPECT_EQ(poles[0], rows[0][0]);
    // Pole (3, 4) is at 3 · 5 + 4 = 19. At a corner a single basis function of value 1 is left in
    // each direction, so the equality can be exact.
    EXPECT_EQ(poles[19], rows[3][4]);
}

TEST(FittingGrid, RowAndColumnLeastSquaresMatchSeparateLines) {
    const auto rows = tiny_grid();
    const auto grid = *Grid::make(rows, Parametrization::Chordal);
    // 3 poles of degree 2 and 2 poles of degree 1 are the fewest these degrees allow, so both
    // directions have a single span.
    const auto v_knots = approximation_knots(grid.v_parameters(), 3, 2);
    const auto u_knots = approximation_knots(grid.u_parameters(), 2, 1);
    const BasisTable v_table(v_knots, 2, grid.v_parameters());
    const BasisTable u_table(u_knots, 1, grid.u_parameters());
    const auto row_poles = grid.fit_rows(v_table, 3, IllConditioned::SolveStably);
    ASSERT_TRUE(row_poles);
    for (std::size_t i = 0; i < 4; ++i) {
        const auto one = least_squares(v_table, 3, 1, IllConditioned::SolveStably,
                                       [&](std::size_t, std::size_t k) { return rows[i][k]; });
        for (std::size_t b = 0; b < 3; ++b) EXPECT_EQ((*row_poles)[i * 3 + b], (*one)[b]);
    }
    // The 4 rows of 3 poles are now the data. Column b is read at k · 3 + b, and 2 poles along u
    // give 2 · 3 = 6 surface poles.
    const auto poles = fit_columns(u_table, 2, *row_poles, 3, IllConditioned::SolveStably);
    ASSERT_TRUE(poles);
    ASSERT_EQ(poles->size(), 6u);
    for (std::size_t b = 0; b < 3; ++b) {
        const auto one = least_squares(u_table, 2, 1, IllConditioned::SolveStably,
                                       [&](std::size_t, std::size_t k) { return (*row_poles)[k * 3 + b]; });
        // Surface layout: pole (a, b) at a·3 + b.
        for (std::size_t a = 0; a < 2; ++a) EXPECT_EQ((*poles)[a * 3 + b], (*one)[a]);
    }
    // More poles than data points: the normal matrix is singular.
    const std::vector<double> crowded{0, 0, 0, 0, 0.3, 0.6, 1, 1, 1, 1};
    // These knots give 10 - 3 - 1 = 6 poles, against 5 points along v and 4 along u, so neither
    // direction can be solved.
    EXPECT_FALSE(grid.fit_rows(BasisTable(crowded, 3, grid.v_parameters()), 6, IllConditioned::SolveStably));
    EXPECT_FALSE(
        fit_columns(BasisTable(crowded, 3, grid.u_parameters()), 6, *row_poles, 3, IllConditioned::SolveStably));
}

TEST(FittingGrid, Transposed) {
    const std::vector<Point3D> runs{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {0, 1, 0}, {1, 1, 0}, {2, 1, 0}};
    // Two lines of three: element e of line i goes to e·2 + i.
    const auto t = transposed(runs, 2, 3);
    EXPECT_EQ(t, (std::vector<Point3D>{{0, 0, 0}, {0, 1, 0}, {1, 0, 0}, {1, 1, 0}, {2, 0, 0}, {2, 1, 0}}));
}

TEST(FittingGrid, FewestPolesInBothDirectionsStayWithinTheBound) {
    // A larger smooth grid: 30 rows of 40 points.
    std::vector<std::vector<Point3D>> rows;
    for (int i = 0; i < 30; ++i) {
        std::vector<Point3D> row;
        for (int j = 0; j < 40; ++j) {
            const double u = i / 29.0;
            const double v = j / 39.0;
            row.push_back({u * 3.0, v * 4.0, std::sin(3.0 * u) * std::cos(2.0 * v)});
        }
        rows.push_back(row);
    }
    const auto grid = *Grid::make(rows, Parametrization::Centripetal);
    const double bound = 1e-3;
    // The rows may use 0.8 of the bound, which leaves a share for the error that the column pass
    // adds.
    const auto along = grid.fit_rows_within(3, 0.8 * bound);
    ASSERT_TRUE(along);
    // With degree 3 there are four more knots than poles. A count below 40 shows that the fit
    // needs fewer poles than interpolation of the 40 points would.
    const std::size_t nv = along->knots.size() - 4;
    EXPECT_LT(nv, 40u);
    const BasisTable v_table(along->knots, 3, grid.v_parameters());
    std::vector<double> row_dev(40);
    grid.row_deviations(v_table, along->poles, nv, row_dev);
    for (const double d : row_dev) EXPECT_LE(d, 0.8 * bound);

    const auto across = fit_columns_within(grid, 3, v_table, along->poles, nv, bound);
    ASSERT_TRUE(across);
    const std::size_t nu = across->knots.size() - 4;
    EXPECT_LT(nu, 30u);
    ASSERT_EQ(across->poles.size(), nu * nv);
    // The bound has to hold for both passes together, so the surface is measured against the grid
    // points and not against the row poles.
    for (std::size_t i = 0; i < 30; ++i) {
        for (std::size_t j = 0; j < 40; ++j) {
            const Point3D s = surface_point(across->knots, 3, along->knots, 3, across->poles, grid.u_parameters()[i],
                                            grid.v_parameters()[j]);
            // surface_point sums the terms in its own way, so its rounding can differ from that of
            // the fit; the factor 1 + 1e-9 absorbs this.
            EXPECT_LE(distance(s, rows[i][j]), bound * (1.0 + 1e-9)) << i << ", " << j;
        }
    }
}

}  // namespace
}  // namespace tavrilon
