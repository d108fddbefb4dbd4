#pragma once
// Point evaluation of a B-spline surface. Open directions clamp the parameter
// to their domain, periodic ones wrap it into the period. Both directions open
// with degrees 1 to 3 run closed forms of the basis triangle; every other
// surface takes the span search with buffers of 8 (degrees below 8) or 26
// entries. Nothing is allocated.

#include "surfaces/bspline/surface_grid.hpp"
#include "values/point.hpp"

namespace tavrilon {

// S(u, v) = sum_i Nu[i]·(sum_j Nv[j]·P(i, j)); with weights the homogeneous sum
// is formed the same way (terms (Nv[j]·w)·P) and divided by one reciprocal of
// its weight.
Point3D surface_point(const SurfaceGrid& grid, double u, double v) noexcept;

}  // namespace tavrilon
