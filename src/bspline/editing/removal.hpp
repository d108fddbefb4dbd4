#pragma once
// Knot removal within a deviation bound: the listed knots are tried one copy
// at a time, in order, and a removal is kept only while a guaranteed bound of
// the distance between the edited and the given shape, accumulated per knot
// interval, stays within the allowed deviation (Tiller's two-sided removal,
// one copy per step).

#include <cstddef>
#include <optional>
#include <span>
#include <utility>

#include "bspline/bspline_errors.hpp"
#include "bspline/editing/editing.hpp"
#include "bspline/shape_block.hpp"

namespace tavrilon::editing {

// The first failing test: the deviation (finite, not negative), then every
// value finite, then value by value the domain (open: strictly inside;
// periodic: inside the closed period) and membership among the distinct
// knots. An empty list tests only the deviation.
std::optional<KnotRemovalError> check_removal(const KnotVector& knots, std::span<const double> values,
                                              double max_deviation);

struct Removed {
    EditResult edited;
    std::size_t count = 0;  // copies removed, at least 1
};

// Tries the values (which passed check_removal) in order, each at most once;
// nothing when no copy could be removed. With weights the rows are edited in
// homogeneous form and the untouched poles and weights come back bit for bit.
std::optional<Removed> remove_knots(const KnotVector& knots, std::span<const Point3D> poles,
                                    std::span<const double> weights, PoleLayout layout, std::span<const double> values,
                                    double max_deviation);

// The same for a curve (one row), the result's flat knots, poles and weights
// written straight into one block, with the count of copies removed.
std::optional<std::pair<ShapeBlock, std::size_t>> remove_into_block(const KnotVector& knots,
                                                                    std::span<const Point3D> poles,
                                                                    std::span<const double> weights,
                                                                    std::span<const double> values,
                                                                    double max_deviation);

}  // namespace tavrilon::editing
