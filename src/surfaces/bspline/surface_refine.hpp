#pragma once
// Bounded Newton polishing of a foot point on a B-spline surface.

#include "math/newton_min_2d.hpp"
#include "surfaces/bspline/surface_grid.hpp"
#include "values/point.hpp"

namespace tavrilon {

// Minimises ½|S(u, v) - point|² from (u, v) with newton_min_2d (100 iterations,
// tolerance 1e-14) inside `domain` (per direction a closed interval or none).
// At or above a bounded coordinate's upper end the surface is evaluated one
// float below it, on the span that ends there. A periodic direction's result
// is wrapped into [first knot, last knot). A domain with an unordered interval
// (non-finite knots) leaves the start unchanged.
Point2D refine_surface_projection(const SurfaceGrid& grid, Point3D point, const Bounds2D& domain, double u, double v);

}  // namespace tavrilon
