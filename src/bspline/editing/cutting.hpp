#pragma once
// Cutting one direction of a B-spline into clamped pieces between sorted
// parameters (splitting and extraction): only the stretch of knots that
// influences the range is copied, every cut raised to multiplicity p in one
// refinement pass, and each piece read off between two cut knots. A periodic
// direction is unrolled, so a range may cross its seam.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "bspline/bspline_errors.hpp"
#include "bspline/editing/editing.hpp"
#include "bspline/shape_block.hpp"

namespace tavrilon::editing {

// The first failing test of a range: not finite, empty, longer than the
// period (periodic), outside the domain (open). A periodic range so far from
// the base period that its knot indices leave 64 bits is outside the bounds.
std::optional<BSplineSplitError> check_piece(const KnotVector& knots, double first, double last);

// An open vector clamped at both ends whose domain is exactly [first, last].
bool is_whole_clamped_range(const KnotVector& knots, double first, double last);

// The knots influencing [first, last] (a range that passed check_piece) and
// the source pole of the stretch's first pole (taken modulo n when periodic).
struct Stretch {
    std::vector<double> knots;
    std::int64_t first_pole = 0;
};
Stretch stretch_knots(const KnotVector& knots, double first, double last);

// The cut parameters moved onto stretch knots within 2^-50 of the stretch's
// largest end magnitude; unsnapped when snapping breaks their increase.
std::vector<double> snapped(std::size_t degree, std::span<const double> stretch, std::span<const double> parameters);

// One clamped, non-periodic piece.
struct Piece {
    KnotVector knots;
    CartesianPoles poles;
};

// One piece per consecutive pair of the strictly increasing parameters (at
// least two, inside a range that passed check_piece), in the source layout.
// Rational pieces copy the source poles and weights that no insertion touched.
std::vector<Piece> cut(const KnotVector& knots, std::span<const Point3D> poles, std::span<const double> weights,
                       PoleLayout layout, std::span<const double> parameters);
// The same pieces of one row (a curve) into caller-held slots, one per piece
// (parameters.size() - 1), each written straight into one block of flat knots,
// poles and weights without a list to allocate.
void cut_into(const KnotVector& knots, std::span<const Point3D> poles, std::span<const double> weights,
              PoleLayout layout, std::span<const double> parameters, std::span<std::optional<ShapeBlock>> out);

// The mirrored knot vector over the same domain: k becomes a + b - k, the
// ends exactly onto each other.
KnotVector reversed_knots(const KnotVector& knots);
// The source pole that takes place i of the reversed pole list.
std::size_t reversed_pole_index(const KnotVector& knots, std::size_t i);

}  // namespace tavrilon::editing
