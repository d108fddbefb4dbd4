#pragma once
// Numeric intersection of a curve argument with any surface. A curve made of
// Bezier pieces takes the subdivision search of curve_surface_beziers, which
// misses no isolated crossing; any other curve takes it on its exact B-spline
// image (curve_image: an unbounded curve over the window that holds every hit,
// from the box of a bounded surface or the roots of F(C(t)) for a plane,
// cylinder or cone), its hits mapped back to the curve's own parameter,
// polished by a Newton step on C(t) = S(u, v) and reported once per contact
// run. Only a curve without a representable image (coordinates near the
// double range) is sampled: samples projected onto the surface seed Newton's
// method on C(t) = S(u, v); a seed where Newton fails gets a one-dimensional
// minimisation of the distance when its sample is a local minimum of the
// sampled distances.

#include <utility>
#include <vector>

#include "curves/curve_arg.hpp"
#include "intersect/numeric/numeric_hits.hpp"
#include "surfaces/surface.hpp"
#include "values/tolerance.hpp"

namespace tavrilon {

// A curve meeting a surface: surface parameters, curve parameter, the curve's
// point.
struct CurveSurfaceHit {
    double u = 0.0;
    double v = 0.0;
    double t = 0.0;
    Point3D point;
    friend bool operator==(const CurveSurfaceHit&, const CurveSurfaceHit&) = default;
};

// The hits ascending by curve parameter (at most 24 for a curve without a
// representable image).
using CurveSurfaceHits = NumericHits<CurveSurfaceHit>;

// An unbounded curve is searched over the window that holds every hit (a
// curve without a representable image over [−10, 10]). A hit on a periodic whole
// curve is reported inside its period; a hit beyond the bounds of a trimmed
// curve or of a bounded whole curve (widened by `parametric`) is dropped.
// Sampled: hits closer than √confusion to one found before are not repeated.
CurveSurfaceHits intersect_curve_surface(const CurveArg& curve, const Surface& surface, const Tolerance& tol);

}  // namespace tavrilon
