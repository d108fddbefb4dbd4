/*
 * Finds the local minima of a row-major grid of sampled values. A cheap test against the direct
 * neighbours discards cells early; the survivors are compared with the full ring around them,
 * wrapping over periodic edges, through index lookups that can report a missing neighbour. What is
 * left is ordered by value and cut to the limit.
 */
#include "intersect/grid_minima.hpp"

#include <algorithm>

#include "fp.hpp"

namespace tavrilon {

namespace {

// The neighbour of index i at offset -1, 0 or +1, or `length` when there is
// none.
std::size_t neighbour(std::size_t i, int offset, std::size_t length, bool wraps) noexcept {
    if (offset < 0) {
        if (i > 0) return i - 1;
        return wraps ? length - 1 : length;
    }
    if (offset > 0) {
        if (i + 1 < length) return i + 1;
        return wraps ? 0 : length;
    }
    return i;
}

}  // namespace

std::vector<GridCell> grid_minima(std::span<const double> values, std::size_t rows, std::size_t cols,
                                  bool rows_periodic, bool cols_periodic) {
    const bool rows_wrap = rows_periodic && rows >= 2;
    const bool cols_wrap = cols_periodic && cols >= 2;
    std::vector<GridCell> minima;
    for (std::size_t i = 0; i < rows; ++i) {
        for (std::size_t j = 0; j < cols; ++j) {
            const double v = values[i * cols + j];
            if (!is_finite(v)) continue;
            // Most cells have a lower neighbour in their own row or column.
            if ((j > 0 && values[i * cols + j - 1] < v) || (j + 1 < cols && values[i * cols + j + 1] < v) ||
                (i > 0 && values[(i - 1) * cols + j] < v) || (i + 1 < rows && values[(i + 1) * cols + j] < v)) {
                continue;
            }
            // Diagonals and neighbours across a periodic seam are first looked at here. Only a
            // strictly lower value disqualifies, so the cells of a level plateau can all survive,
            // and a NaN neighbour rules nothing out.
            bool lowest = true;
            for (int di = -1; di <= 1 && lowest; ++di) {
                const std::size_t r = neighbour(i, di, rows, rows_wrap);
                if (r == rows) continue;
                for (int dj = -1; dj <= 1; ++dj) {
                    const std::size_t c = neighbour(j, dj, cols, cols_wrap);
                    if (c == cols) continue;
                    if (values[r * cols + c] < v) {
                        lowest = false;
                        break;
                    }
                }
            }
            if (lowest) minima.push_back({i, j});
        }
    }
    // Cells were collected row by row, and the stable sort leaves equal values in that order.
    // Sorting has to come before the cut below, so that the highest minima are the ones lost.
    std::stable_sort(minima.begin(), minima.end(), [&](const GridCell& x, const GridCell& y) {
        return total_order_less(values[x.row * cols + x.col], values[y.row * cols + y.col]);
    });
    if (minima.size() > GRID_MINIMA_LIMIT) minima.resize(GRID_MINIMA_LIMIT);
    return minima;
}

}  // namespace tavrilon
