// Local minima of a sampled grid: plateaus, wrapping rows and columns, NaN and
// infinity, and the minima found from squared values.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <optional>
#include <utility>
#include <vector>

#include "intersect/numeric/grid_minima.hpp"
#include "numeric_support.hpp"

namespace tavrilon::itest {
namespace {

// The minima of a grid by their definition, cell by cell: a finite value that
// no neighbour of the 3 x 3 block (wrapping where flagged, for dimensions of 2
// or more) undercuts, ascending by value with scan order among equal values,
// the first 64.
std::vector<GridCell> minima_by_definition(const std::vector<double>& v, std::size_t rows, std::size_t cols,
                                           bool rows_periodic, bool cols_periodic) {
    const auto neighbour = [](std::size_t i, int step, std::size_t n, bool periodic) -> std::optional<std::size_t> {
        const long j = static_cast<long>(i) + step;
        if (j >= 0 && j < static_cast<long>(n)) return static_cast<std::size_t>(j);
        if (!periodic || n < 2) return std::nullopt;
        return static_cast<std::size_t>((j + static_cast<long>(n)) % static_cast<long>(n));
    };
    std::vector<std::pair<double, std::size_t>> found;
    for (std::size_t r = 0; r < rows; ++r) {
        for (std::size_t c = 0; c < cols; ++c) {
            const double x = v[r * cols + c];
            if (!std::isfinite(x)) continue;
            bool lowest = true;
            for (int dr = -1; dr <= 1; ++dr) {
                for (int dc = -1; dc <= 1; ++dc) {
                    const std::optional<std::size_t> nr = neighbour(r, dr, rows, rows_periodic);
                    const std::optional<std::size_t> nc = neighbour(c, dc, cols, cols_periodic);
                    if (nr && nc && v[*nr * cols + *nc] < x) lowest = false;
                }
            }
            if (lowest) found.push_back({x, r * cols + c});
        }
    }
    std::stable_sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<GridCell> cells;
    for (std::size_t k = 0; k < found.size() && k < GRID_MINIMA_LIMIT; ++k) {
        cells.push_back({found[k].second / cols, found[k].second % cols});
    }
    return cells;
}

// The minima the library finds for a grid of values never negative (NaN and
// infinity allowed), given their squares.
std::vector<GridCell> minima_of_values(const std::vector<double>& values, std::size_t rows, std::size_t cols,
                                       bool rows_periodic, bool cols_periodic) {
    std::vector<double> squares;
    for (const double x : values) squares.push_back(x * x);
    const InlineList<GridCell, GRID_MINIMA_LIMIT> found = grid_minima_of_squares(squares, rows, cols, rows_periodic,
                                                                                 cols_periodic);
    return std::vector<GridCell>(found.begin(), found.end());
}

TEST(GridMinimaTest, PlateausWrapsAndNaN) {
    const std::vector<double> flat(100, 1.0);
    const std::vector<GridCell> all = minima_of_values(flat, 10, 10, false, false);
    ASSERT_EQ(all.size(), 64u);
    for (std::size_t k = 0; k < 64; ++k) {
        EXPECT_EQ(all[k].row, k / 10);
        EXPECT_EQ(all[k].col, k % 10);
    }

    // A single column: the ends are minima unless the rows wrap.
    const std::vector<double> column{1.0, 2.0, 3.0, 2.5, 0.5};
    const std::vector<GridCell> open = minima_of_values(column, 5, 1, false, false);
    ASSERT_EQ(open.size(), 2u);
    EXPECT_EQ(open[0].row, 4u);
    EXPECT_EQ(open[1].row, 0u);
    const std::vector<GridCell> ring = minima_of_values(column, 5, 1, true, false);
    ASSERT_EQ(ring.size(), 1u);
    EXPECT_EQ(ring[0].row, 4u);

    // NaN never disqualifies a neighbour; NaN and infinity are never minima.
    const std::vector<double> holes{
        testing_support::kNaN, 3.0, testing_support::kNaN, 4.0, testing_support::kInf, 2.0, 6.0};
    const std::vector<GridCell> found = minima_of_values(holes, 7, 1, false, false);
    ASSERT_EQ(found.size(), 3u);
    EXPECT_EQ(found[0].row, 5u);
    EXPECT_EQ(found[1].row, 1u);
    EXPECT_EQ(found[2].row, 3u);

    // A 2 x 2 grid with both dimensions wrapping still has one minimum.
    const std::vector<double> square{2.0, 1.0, 3.0, 4.0};
    const std::vector<GridCell> one = minima_of_values(square, 2, 2, true, true);
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0].row, 0u);
    EXPECT_EQ(one[0].col, 1u);
}

// Squares give the minima (and their order) of their square roots, over grids
// full of ties, near ties whose roots round together or apart, NaN, infinity,
// zero and values too small for a relative test, every wrap.
TEST(GridMinimaTest, SquaresGiveTheMinimaOfTheirRoots) {
    Random rng(17);
    const double tiny = 0x1p-1060;
    for (int trial = 0; trial < 4000; ++trial) {
        const std::size_t rows = std::vector<std::size_t>{1, 2, 3, 5, 8, 32}[rng.index(6)];
        const std::size_t cols = std::vector<std::size_t>{1, 2, 3, 7, 32}[rng.index(5)];
        const bool rows_periodic = rng.index(2) == 1;
        const bool cols_periodic = rng.index(2) == 1;
        const double base = std::vector<double>{1.0, 3.7e5, 2e-300, tiny}[rng.index(4)];
        std::vector<double> squares(rows * cols);
        for (double& q : squares) {
            switch (rng.index(9)) {
                case 0: q = testing_support::kNaN; break;
                case 1: q = testing_support::kInf; break;
                case 2: q = 0.0; break;
                case 3: q = std::nextafter(base, 0.0); break;
                case 4: q = std::nextafter(std::nextafter(base, 0.0), 0.0); break;
                case 5: q = base; break;
                default: q = base * rng.uniform(0.5, 2.0); break;
            }
            if (rng.index(20) == 0) q = rng.uniform(0.0, 10.0);
        }
        std::vector<double> roots;
        for (double q : squares) roots.push_back(std::sqrt(q));
        const std::vector<GridCell> want = minima_by_definition(roots, rows, cols, rows_periodic, cols_periodic);
        const InlineList<GridCell, GRID_MINIMA_LIMIT> got = grid_minima_of_squares(squares, rows, cols, rows_periodic,
                                                                                   cols_periodic);
        ASSERT_EQ(got.size(), want.size()) << "trial " << trial;
        for (std::size_t k = 0; k < want.size(); ++k) {
            EXPECT_EQ(got[k].row, want[k].row) << "trial " << trial;
            EXPECT_EQ(got[k].col, want[k].col) << "trial " << trial;
        }
    }
}

// Random grids of few distances (so plateaus and ties abound, and values one
// ulp apart), with NaN and infinity, of every shape from a single cell to
// 32 x 32 and every wrap, given to the library as squares.
TEST(GridMinimaTest, AgreesWithTheDefinitionOnGridsOfPlateausHolesAndWraps) {
    Random rng(29);
    for (int trial = 0; trial < 3000; ++trial) {
        const std::size_t rows = std::vector<std::size_t>{1, 2, 3, 4, 9, 32}[rng.index(6)];
        const std::size_t cols = std::vector<std::size_t>{1, 2, 3, 5, 32}[rng.index(5)];
        const bool rows_periodic = rng.index(2) == 1;
        const bool cols_periodic = rng.index(2) == 1;
        std::vector<double> v(rows * cols);
        for (double& x : v) {
            switch (rng.index(12)) {
                case 0: x = testing_support::kNaN; break;
                case 1: x = testing_support::kInf; break;
                case 2: x = std::nextafter(2.0, 3.0); break;
                default: x = static_cast<double>(rng.index(4)); break;
            }
        }
        // The distances the squares stand for, as the library takes them.
        std::vector<double> roots;
        for (const double x : v) roots.push_back(std::sqrt(x * x));
        const std::vector<GridCell> want = minima_by_definition(roots, rows, cols, rows_periodic, cols_periodic);
        const std::vector<GridCell> got = minima_of_values(v, rows, cols, rows_periodic, cols_periodic);
        ASSERT_EQ(got.size(), want.size()) << "trial " << trial;
        for (std::size_t k = 0; k < want.size(); ++k) {
            EXPECT_EQ(got[k].row, want[k].row) << "trial " << trial;
            EXPECT_EQ(got[k].col, want[k].col) << "trial " << trial;
        }
    }
}

// A valley running across the row seam of a periodic grid: its two halves are
// minima of an open grid, one minimum when the rows wrap; likewise columns.
TEST(GridMinimaTest, PeriodicRowsAndColumnsJoinAcrossTheSeam) {
    const std::size_t n = 6;
    // Rising away from column 3 and from the first and last rows, with the
    // valley's two lowest cells at either end of column 3.
    std::vector<double> by_rows(n * n);
    for (std::size_t r = 0; r < n; ++r) {
        for (std::size_t c = 0; c < n; ++c) {
            by_rows[r * n + c] = 10.0 + std::abs(static_cast<double>(c) - 3.0) +
                                 static_cast<double>(std::min(r, n - 1 - r));
        }
    }
    by_rows[0 * n + 3] = 1.0;
    by_rows[(n - 1) * n + 3] = 0.5;
    EXPECT_EQ(minima_of_values(by_rows, n, n, false, false).size(), 2u);
    const std::vector<GridCell> rows_wrapped = minima_of_values(by_rows, n, n, true, false);
    ASSERT_EQ(rows_wrapped.size(), 1u);
    EXPECT_EQ(rows_wrapped[0].row, n - 1);
    EXPECT_EQ(rows_wrapped[0].col, 3u);
    EXPECT_EQ(minima_of_values(by_rows, n, n, false, true).size(), 2u);

    std::vector<double> by_cols(n * n);
    for (std::size_t r = 0; r < n; ++r) {
        for (std::size_t c = 0; c < n; ++c) {
            by_cols[r * n + c] = 10.0 + std::abs(static_cast<double>(r) - 2.0) +
                                 static_cast<double>(std::min(c, n - 1 - c));
        }
    }
    by_cols[2 * n + 0] = 1.0;
    by_cols[3 * n + (n - 1)] = 0.5;  // diagonal neighbour across the seam
    EXPECT_EQ(minima_of_values(by_cols, n, n, false, false).size(), 2u);
    const std::vector<GridCell> cols_wrapped = minima_of_values(by_cols, n, n, false, true);
    ASSERT_EQ(cols_wrapped.size(), 1u);
    EXPECT_EQ(cols_wrapped[0].row, 3u);
    EXPECT_EQ(cols_wrapped[0].col, n - 1);
}

}  // namespace
}  // namespace tavrilon::itest
