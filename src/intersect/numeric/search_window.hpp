#pragma once
// Parameter windows of the unbounded curves (whole lines, parabolas and
// hyperbolas) for the numeric searches, which search a bounded stretch:
//
// - against a bounded partner, every parameter where the curve can hold a
//   local minimum of the distance to a point of the partner's box (the foot
//   of that point on the curve): for a line the box projected onto it, for a
//   parabola and a hyperbola a bound on the roots of the foot equation over
//   the box's corners;
// - against an unbounded analytic surface (plane, cylinder, cone), a bound on
//   the real roots of F(C(t)) and of its derivative, F the surface's implicit
//   polynomial (every crossing and every touching point), no farther than
//   REACH_CAP times the shapes' size and distance;
// - a parabola or a hyperbola against a whole line, a bound on the real
//   roots of the derivative of its squared distance to the line (every local
//   minimum of the distance between them, every crossing);
// - two unbounded curves otherwise (and a curve on such a surface, F(C(t))
//   zero throughout, or a curve whose distance to a line does not vary) keep
//   to a reach of REACH times the larger of their sizes and the distance
//   between their reference points.
//
// Each window is widened by a margin (an eighth of its width and of the
// partner's size, or an eighth of a hyperbolic angle unit) so that no foot
// lies on its ends.

#include <optional>

#include "curves/curve_variant.hpp"
#include "math/newton_step.hpp"
#include "surfaces/surface.hpp"
#include "values/bounding_box_3d.hpp"

namespace tavrilon {

// Reach of the window of two unbounded curves, in units of their size.
inline constexpr double WINDOW_REACH = 1e4;
// The farthest a root bound may carry a window, in the same units.
inline constexpr double WINDOW_REACH_CAP = 1e12;

// Whether the curve is a whole line, parabola or hyperbola.
bool unbounded_curve(const Curve3D& curve) noexcept;

// The window of an unbounded curve holding the foot of every point of `box`
// (grown by the caller by what a hit may be off); nothing for a box that is
// not finite or a curve that is bounded.
std::optional<Bounds1D> window_around_box(const Curve3D& curve, const BoundingBox3D& box);

// The size of a curve for a window: 0 for a line, the focal distance of a
// parabola, the larger radius of a conic.
double window_size(const Curve3D& curve) noexcept;
// The point the window of an unbounded curve is measured from: a line's
// origin, a parabola's apex, a hyperbola's vertex.
Point3D window_reference(const Curve3D& curve) noexcept;

// The window of an unbounded curve out to `reach` from its reference point
// (every point within `reach` of it lies inside).
std::optional<Bounds1D> window_of_reach(const Curve3D& curve, double reach);

// The window of a whole parabola or hyperbola against a whole line; nothing
// for another curve. `confusion` is what a hit may be off.
std::optional<Bounds1D> window_against_line(const Curve3D& curve, const Line3D& line, double confusion);

// The window of an unbounded curve against an unbounded analytic surface
// (plane, cylinder, cone); nothing for another surface or a bounded curve.
// `confusion` is what a hit may be off.
std::optional<Bounds1D> window_against_surface(const Curve3D& curve, const Surface& surface, double confusion);

}  // namespace tavrilon
