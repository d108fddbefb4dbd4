#include "intersect/numeric/grid_minima.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>

#include "values/fp.hpp"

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

// Whether `f` holds for the value of some cell of the 3 x 3 block around
// (i, j), the cell itself included, asked in scan order.
template <class F>
bool any_around(std::span<const double> values, std::size_t i, std::size_t j, std::size_t rows, std::size_t cols,
                bool rows_wrap, bool cols_wrap, F&& f) {
    for (int di = -1; di <= 1; ++di) {
        const std::size_t r = neighbour(i, di, rows, rows_wrap);
        if (r == rows) continue;
        for (int dj = -1; dj <= 1; ++dj) {
            const std::size_t c = neighbour(j, dj, cols, cols_wrap);
            if (c != cols && f(values[r * cols + c])) return true;
        }
    }
    return false;
}

// Below this fraction of a normal value, a square can only have the smaller
// square root, whatever the rounding.
constexpr double CERTAIN = 1.0 - 0x1p-20;
constexpr double NORMAL_ENOUGH = 0x1p-1000;

// Whether some neighbour of the 3 x 3 block of (i, j) has a smaller square
// root than `q`: NaN never counts, and a smaller square counts unless both
// round to the same square root.
bool undercut(std::span<const double> squares, std::size_t i, std::size_t j, std::size_t rows, std::size_t cols,
              bool rows_wrap, bool cols_wrap, double q) noexcept {
    double low = q;
    any_around(squares, i, j, rows, cols, rows_wrap, cols_wrap, [&](double x) {
        low = min_ignoring_nan(low, x);
        return false;
    });
    return low < q && std::sqrt(low) < std::sqrt(q);
}

// A minimum with its value.
struct Found {
    GridCell cell;
    double value;
};

InlineList<GridCell, GRID_MINIMA_LIMIT> sorted_cells(const std::array<Found, GRID_MINIMA_LIMIT>& found,
                                                     std::size_t count) noexcept {
    InlineList<GridCell, GRID_MINIMA_LIMIT> out;
    for (std::size_t k = 0; k < count; ++k) out.try_push(found[k].cell);
    return out;
}

}  // namespace

InlineList<GridCell, GRID_MINIMA_LIMIT> grid_minima_of_squares(std::span<const double> squares, std::size_t rows,
                                                               std::size_t cols, bool rows_periodic,
                                                               bool cols_periodic) {
    const bool rows_wrap = rows_periodic && rows >= 2;
    const bool cols_wrap = cols_periodic && cols >= 2;
    // The minima with their values, kept sorted by value (then scan order) and
    // cut at the limit as they come, which is the stable sort of all of them
    // cut at the end.
    std::array<Found, GRID_MINIMA_LIMIT> found;  // the first `count` are set
    std::size_t count = 0;
    const auto consider = [&](std::size_t i, std::size_t j) {
        const double q = squares[i * cols + j];
        if (!is_finite(q) || undercut(squares, i, j, rows, cols, rows_wrap, cols_wrap, q)) return;
        const double v = std::sqrt(q);
        if (count == found.size() && !total_order_less(v, found[count - 1].value)) return;
        std::size_t at = count;
        while (at > 0 && total_order_less(v, found[at - 1].value)) --at;
        if (count < found.size()) ++count;
        for (std::size_t k = count - 1; k > at; --k) found[k] = found[k - 1];
        found[at] = {{i, j}, v};
    };
    // Most cells have a clearly lower neighbour in their own row or column,
    // a test without branches inside the grid; only the rest (and a cell with
    // a NaN neighbour) take the full test.
    const auto clearly_above = [](double q, double m) { return (m < q * CERTAIN) & (q >= NORMAL_ENOUGH); };
    const double* v = squares.data();
    const auto at_edge = [&](std::size_t i, std::size_t j) {
        const double* p = v + i * cols + j;
        const double q = *p;
        const double clear = q >= NORMAL_ENOUGH ? q * CERTAIN : 0.0;
        if ((j > 0 && p[-1] < clear) || (j + 1 < cols && p[1] < clear) ||
            (i > 0 && p[-static_cast<std::ptrdiff_t>(cols)] < clear) || (i + 1 < rows && p[cols] < clear)) {
            return;
        }
        consider(i, j);
    };
    if (cols == 1) {
        for (std::size_t i = 0; i < rows; ++i) {
            if (i == 0 || i + 1 == rows) {
                at_edge(i, 0);
                continue;
            }
            if (clearly_above(v[i], std::min(v[i - 1], v[i + 1]))) continue;
            consider(i, 0);
        }
        return sorted_cells(found, count);
    }
    for (std::size_t i = 0; i < rows; ++i) {
        if (i == 0 || i + 1 == rows || cols < 3) {
            for (std::size_t j = 0; j < cols; ++j) at_edge(i, j);
            continue;
        }
        const double* row = v + i * cols;
        at_edge(i, 0);
        for (std::size_t j = 1; j + 1 < cols; ++j) {
            const double m = std::min(std::min(row[j - 1], row[j + 1]), std::min(row[j - cols], row[j + cols]));
            if (clearly_above(row[j], m)) continue;
            consider(i, j);
        }
        at_edge(i, cols - 1);
    }
    return sorted_cells(found, count);
}

}  // namespace tavrilon
