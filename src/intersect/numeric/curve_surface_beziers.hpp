#pragma once
// Curve × surface crossings that cannot be lost, for a curve with Bezier
// pieces (a B-spline, whole or trimmed, or a trimmed line):
//
// - an analytic surface through its implicit polynomial F (plane z, sphere
//   |x|² − r², cylinder x² + y² − r², cone x² + y² − (R + z tan α)², torus
//   (|x|² + R² − r²)² − 4R²(x² + y²), in the surface's frame): along each
//   piece w^k·F(C) is a Bernstein polynomial; pieces where it stays beyond the
//   band that a point within confusion of the surface can reach are dropped,
//   a single sign change is a simple root refined by safeguarded Newton on
//   F(C(t)), anything else is halved, and what stays inside the band when
//   small is a touching candidate judged by its projection;
// - a B-spline surface by halving pairs of curve pieces and patch nets,
//   dropped when their boxes are farther apart than confusion, down to pairs
//   where the curve's leg cone is well away from the patch's tangent planes
//   (then they meet at most once) and Newton's method on C(t) = S(u, v) from
//   the pair's middle converges inside the pair.
//
// A piece proven to lie within confusion of the surface throughout (the
// implicit polynomial inside the band that proves it, for a plane, a sphere
// or a cylinder; a bound over the piece against a patch, bezier_on_patch) is a
// stretch, searched no further where the distance stays level along it. The
// hits and stretches go to one_per_contact (curve_surface_contacts), which
// reports each contact once. A hit is taken on to where the curve meets the
// surface when Newton reaches it.

#include <optional>
#include <vector>

#include "curves/curve_arg.hpp"
#include "intersect/numeric/curve_evaluator.hpp"
#include "intersect/numeric/curve_surface.hpp"
#include "intersect/numeric/curve_surface_contacts.hpp"
#include "surfaces/surface.hpp"
#include "values/tolerance.hpp"

namespace tavrilon {

// A hit farther from the surface than this share of confusion is taken on
// towards the meeting point; nearer, it is resolved as far as the search goes.
inline constexpr double HIT_RESOLUTION = 0x1p-20;

// What the searches found, measured in a unit fitted to the curve's
// coordinates. Nothing when the curve has no Bezier pieces; then the curve is
// sampled.
std::optional<FoundContacts> bezier_curve_surface(const CurveArg& curve, const Surface& surface, const Tolerance& tol);

}  // namespace tavrilon
