#pragma once
// The direction tests the pairing of surface pieces makes on a Bezier net:
// the net's two edge directions, cones around the directions of its first
// partials, and the direction in which it is longer.

#include <array>
#include <cstddef>
#include <optional>
#include <span>

#include "surfaces/bspline/net_bounds.hpp"
#include "surfaces/bspline/net_pool.hpp"
#include "values/point.hpp"
#include "values/vector.hpp"

namespace tavrilon {

// A cone of directions: a unit axis and the largest chord |d/|d| − axis| over
// the directions it covers (+∞ when unbounded).
struct DirectionCone {
    Vector3D axis;
    double spread = 0.0;
};

// The directions of the first partials along u and along v over a piece.
struct DerivativeCones {
    DirectionCone u;
    DirectionCone v;
};

// The sums of the two boundary edges along u and along v, not normalised.
std::array<Vector3D, 2> net_directions(std::span<const Point3D> points, std::size_t rows, std::size_t cols) noexcept;

// The largest chord from a unit axis to the normalised corners of a box of
// vectors; +∞ when the box holds the origin or a corner is zero, not finite or
// at a right or obtuse angle to the axis.
double box_spread(Vector3D axis, const IntervalBox& box) noexcept;

// Cones of the first partials: the axes along the net's edge directions, the
// spreads from the control polygon differences (without weights) or from
// guaranteed derivative boxes (with weights). Nothing for a degenerate net.
std::optional<DerivativeCones> derivative_cones(std::span<const double> net, std::span<const Point3D> points,
                                                const NetShape& shape) noexcept;

// Whether the mean control-polygon length along u is at least that along v.
bool stretches_along_rows(std::span<const Point3D> points, std::size_t rows, std::size_t cols) noexcept;

}  // namespace tavrilon
