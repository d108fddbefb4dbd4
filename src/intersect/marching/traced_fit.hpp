#pragma once
// The cubic B-spline of a traced chain: an interpolating spline through the
// chain's points, parametrised by estimated arc length over [0, 1], with the
// curve's own tangents at the ends of an arc and periodic round a loop. Each
// span is checked at its middle against the curve itself (met in the plane
// across the spline there) and split where the spline strays.

#include <optional>
#include <span>
#include <vector>

#include "curves/bspline/bspline_curve.hpp"
#include "intersect/marching/march_limits.hpp"
#include "intersect/marching/traced_curves.hpp"
#include "surfaces/surface.hpp"

namespace tavrilon {

// The spline through the points at the given increasing parameters (the
// first 0, the last 1): clamped with the given end derivatives, or periodic
// when `closed` (the parameter 1 then returns to the first point, which is
// not repeated; at least 4 points). Nothing when the system cannot be solved.
std::optional<BSplineCurve3D> spline_through(std::span<const Point3D> points, std::span<const double> parameters,
                                             Vector3D start_derivative, Vector3D end_derivative, bool closed);

// The chain's curve, within the fit tolerance of the meeting curve at the
// middle of every span (less the knots it can spare), one cubic piece per
// smooth run joined at corners; nothing for a chain with fewer than two
// distinct points, or along which the surfaces stay within the confusion of
// each other across a band wide beside its bends (they touch there).
std::optional<BSplineCurve3D> fit_chain(Chain chain, const Surface& a, const Surface& b, const MarchLimits& limits);

}  // namespace tavrilon
