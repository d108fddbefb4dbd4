// Local minima of a sampled grid: plateaus, wrapping rows and columns, NaN and
// infinity, and the minima found from squared values.

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <vector>

#include "intersect/numeric/grid_minima.hpp"
#include "numeric_support.hpp"

namespace tavrilon::itest {
namespace {

TEST(GridMinimaTest, PlateausWrapsAndNaN) {
    const std::vector<double> flat(100, 1.0);
    const std::vector<GridCell> all = grid_minima(flat, 10, 10, false, false);
    ASSERT_EQ(all.size(), 64u);
    for (std::size_t k = 0; k < 64; ++k) {
        EXPECT_EQ(all[k].row, k / 10);
        EXPECT_EQ(all[k].col, k % 10);
    }

    // A single column: the ends are minima unless the rows wrap.
    const std::vector<double> column{1.0, 2.0, 3.0, 2.5, 0.5};
    const std::vector<GridCell> open = grid_minima(column, 5, 1, false, false);
    ASSERT_EQ(open.size(), 2u);
    EXPECT_EQ(open[0].row, 4u);
    EXPECT_EQ(open[1].row, 0u);
    const std::vector<GridCell> ring = grid_minima(column, 5, 1, true, false);
    ASSERT_EQ(ring.size(), 1u);
    EXPECT_EQ(ring[0].row, 4u);

    // NaN never disqualifies a neighbour; NaN and infinity are never minima.
    const std::vector<double> holes{testing_support::kNaN, 3.0, testing_support::kNaN, 4.0,
                                    testing_support::kInf, 2.0, 6.0};
    const std::vector<GridCell> found = grid_minima(holes, 7, 1, false, false);
    ASSERT_EQ(found.size(), 3u);
    EXPECT_EQ(found[0].row, 5u);
    EXPECT_EQ(found[1].row, 1u);
    EXPECT_EQ(found[2].row, 3u);

    // A 2 x 2 grid with both dimensions wrapping still has one minimum.
    const std::vector<double> square{2.0, 1.0, 3.0, 4.0};
    const std::vector<GridCell> one = grid_minima(square, 2, 2, true, true);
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
        const std::vector<GridCell> want = grid_minima(roots, rows, cols, rows_periodic, cols_periodic);
        const InlineList<GridCell, GRID_MINIMA_LIMIT> got =
            grid_minima_of_squares(squares, rows, cols, rows_periodic, cols_periodic);
        ASSERT_EQ(got.size(), want.size()) << "trial " << trial;
        for (std::size_t k = 0; k < want.size(); ++k) {
            EXPECT_EQ(got[k].row, want[k].row) << "trial " << trial;
            EXPECT_EQ(got[k].col, want[k].col) << "trial " << trial;
        }
    }
}

}  // namespace
}  // namespace tavrilon::itest
