#pragma once
// The Bezier pieces of a curve's direction the straightforward way (Piegl
// and Tiller A5.6, one span at a time): the start clamped by inserting the
// first knot, then each span's end raised to multiplicity p, the leftover
// poles starting the next span. A periodic direction (of finite period) is
// first unrolled, its seam copies being the stored last knot.

#include <span>
#include <vector>

#include "bspline/editing/editing.hpp"
#include "reference_rows.hpp"

namespace tavrilon::reference {

// One Bezier piece per span of the domain (one period), as
// to_bezier_pieces gives them.
std::vector<editing::EditResult> bezier_pieces(const KnotVector& knots, std::span<const Point3D> poles,
                                               std::span<const double> weights);

// The mirrored direction: knot u becomes a + b - u over the domain [a, b],
// the ends exactly onto each other, and the poles follow in reverse.
editing::EditResult reversed(const KnotVector& knots, std::span<const Point3D> poles, std::span<const double> weights);

}  // namespace tavrilon::reference
