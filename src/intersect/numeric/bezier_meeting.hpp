#pragma once
// Where the polynomials of two Bezier pieces meet: Gauss–Newton on a(x) = b(y)
// over the pieces' own parameters (x, y in [0, 1] inside the pieces), the
// polynomials continued beyond the pieces' ends.

#include <array>
#include <optional>

#include "intersect/numeric/curve_beziers.hpp"

namespace tavrilon {

// The point and derivative (per unit of the piece's own [0, 1]) of a piece's
// polynomial at x, which may lie outside [0, 1].
void bezier_point_tangent(const Bezier& p, double x, Point3D& point, Vector3D& tangent) noexcept;

// At most 40 Gauss–Newton steps from (x, y), stopping after a step of at most
// 1e-15 (|dx| + |dy|); nothing when the tangents turn parallel or a step
// starts beyond 4 in either fraction, and when the end lies outside the pair
// by more than 1e-9; else the end clamped into [0, 1]².
//
// Rounding makes the steps near a meeting point far from the origin jitter
// without ever getting that small; the iteration is a function of its state,
// so once a state comes round again the rest is a cycle and the end state is
// read off it instead of being stepped to.
std::optional<std::array<double, 2>> meet_in_pair(const Bezier& pa, const Bezier& pb, double x, double y);

}  // namespace tavrilon
