#pragma once
// Where a curve meets a surface at a pole: a side of a patch collapsed to one
// point (a sphere's pole, a cone's apex, the centre of a torus whose radii
// are equal). The parametrisation is singular there: no piece of the surface
// holding it is ever proven to meet a curve once, and Newton's system loses
// its rank at the point. The curve meets the surface there wherever it passes
// within confusion of the point: at its own nearest point to it.

#include <vector>

#include "curves/curve_arg.hpp"
#include "intersect/numeric/curve_surface.hpp"
#include "values/point.hpp"
#include "values/tolerance.hpp"

namespace tavrilon {

// A collapsed side: its point and the surface's parameters at its start.
struct SurfacePole {
    Point3D point;
    double u = 0.0;
    double v = 0.0;
};

// The curve's hits at the pole: every local minimum of its distance to the
// pole's point within confusion, at the pole's parameters.
std::vector<CurveSurfaceHit> pole_hits(const CurveArg& curve, const SurfacePole& pole, const Tolerance& tol);

}  // namespace tavrilon
