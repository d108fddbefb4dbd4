#pragma once
// Local minima of a row-major grid of sampled values, either dimension
// optionally wrapping round (its last index adjacent to its first).

#include <cstddef>
#include <span>

#include "math/inline_list.hpp"

namespace tavrilon {

struct GridCell {
    std::size_t row;
    std::size_t col;
};

inline constexpr std::size_t GRID_MINIMA_LIMIT = 64;

// The cells of a grid of squared distances (never negative) whose square
// root no neighbour of the 3 x 3 block undercuts (NaN neighbours never count;
// NaN and infinity are never minima), ascending by square root with scan order
// among equal ones; at most 64. A dimension wraps only when flagged and at
// least 2 long. Only the square roots that can decide something are taken (a
// near tie with the lowest neighbour, and the minima themselves for the
// order).
InlineList<GridCell, GRID_MINIMA_LIMIT> grid_minima_of_squares(std::span<const double> squares, std::size_t rows,
                                                               std::size_t cols, bool rows_periodic,
                                                               bool cols_periodic);

}  // namespace tavrilon
