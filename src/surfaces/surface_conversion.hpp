#pragma once
// Exact rational B-spline forms of the analytic surfaces: a rectangular patch
// of any of them, and the whole sphere and torus. u is the first direction
// (the angle about the axis for the surfaces of revolution), v the second (the
// plane's v, or the meridian). A bad range gives InvalidRange or Unbounded (the
// u range judged wholly before the v range); a pole that would not be a finite
// double gives NotRepresentable.

#include <expected>

#include "curves/conversion_error.hpp"
#include "surfaces/analytic/cone.hpp"
#include "surfaces/analytic/cylinder.hpp"
#include "surfaces/analytic/plane.hpp"
#include "surfaces/analytic/sphere.hpp"
#include "surfaces/analytic/surface_nets.hpp"
#include "surfaces/analytic/torus.hpp"
#include "surfaces/bspline/bspline_surface.hpp"

namespace tavrilon {

using SurfaceConversion = std::expected<BSplineSurface, BSplineConversionError>;

// The net taken over by a surface, without copying or checking again.
BSplineSurface surface_of(SurfaceNet&& net);

// The patch over [ua, ub] × [va, vb]: bilinear for the plane; rational, of
// degree 2 in u, for the others (degree 1 in v for the cylinder and cone, 2
// for the sphere and torus). A u span of a full turn makes u periodic, and so
// does a v span of a full turn on the torus.
SurfaceConversion to_bspline_patch(const Plane& plane, double ua, double ub, double va, double vb);
SurfaceConversion to_bspline_patch(const Cylinder& cylinder, double ua, double ub, double va, double vb);
SurfaceConversion to_bspline_patch(const Cone& cone, double ua, double ub, double va, double vb);
SurfaceConversion to_bspline_patch(const Sphere& sphere, double ua, double ub, double va, double vb);
SurfaceConversion to_bspline_patch(const Torus& torus, double ua, double ub, double va, double vb);

// The whole sphere: 8 × 5 poles, u periodic over [0, 2π], v clamped over
// [−π/2, π/2], the first and last pole of every row on the axis.
SurfaceConversion to_bspline(const Sphere& sphere);
// The whole torus: 8 × 8 poles, periodic over [0, 2π] in both directions.
SurfaceConversion to_bspline(const Torus& torus);

}  // namespace tavrilon
