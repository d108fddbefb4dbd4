#pragma once
// Local minima of a row-major grid of sampled values, either dimension
// optionally wrapping round (its last index adjacent to its first).

#include <cstddef>
#include <span>
#include <vector>

#include "math/inline_list.hpp"

namespace tavrilon {

struct GridCell {
    std::size_t row;
    std::size_t col;
};

inline constexpr std::size_t GRID_MINIMA_LIMIT = 64;

// Cells whose finite value no neighbour of the 3 x 3 block undercuts (NaN
// neighbours never count), ascending by value in the total order with scan
// order among equal values; at most 64. A dimension wraps only when flagged and
// at least 2 long.
std::vector<GridCell> grid_minima(std::span<const double> values, std::size_t rows, std::size_t cols,
                                  bool rows_periodic, bool cols_periodic);

// The same cells for the grid of the square roots of `squares` (squared
// distances, never negative): what grid_minima returns for std::sqrt of each
// entry, found while taking only the square roots that can decide something
// (a near tie with the lowest neighbour, and the minima themselves for the
// order).
InlineList<GridCell, GRID_MINIMA_LIMIT> grid_minima_of_squares(std::span<const double> squares, std::size_t rows,
                                                               std::size_t cols, bool rows_periodic,
                                                               bool cols_periodic);

}  // namespace tavrilon
