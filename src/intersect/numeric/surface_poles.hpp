#pragma once
// Where a curve meets a surface at a pole: a side of a patch collapsed to one
// point (a sphere's pole, a cone's apex, the inner circle of a torus whose
// radii are equal). The parametrisation is singular there: no piece of the
// surface holding it is ever proven to meet a curve once, and Newton's system
// loses its rank at the point. The curve meets the surface there wherever it
// passes within confusion of the point: at its own nearest point to it.

#include <vector>

#include "curves/curve_arg.hpp"
#include "intersect/numeric/curve_surface.hpp"
#include "surfaces/surface.hpp"
#include "values/tolerance.hpp"

namespace tavrilon {

// A collapsed side: the surface's parameters at its start.
struct SurfacePole {
    double u = 0.0;
    double v = 0.0;
};

// `hits` with the curve's hits at each pole: every local minimum of the
// curve's distance to the pole's point within confusion of it is a hit there,
// at the pole's parameters; a hit found otherwise within confusion of a pole
// the curve meets is that same hit, and goes.
void add_pole_hits(const CurveArg& curve, const Surface& surface, const std::vector<SurfacePole>& poles,
                   const Tolerance& tol, std::vector<CurveSurfaceHit>& hits);

}  // namespace tavrilon
