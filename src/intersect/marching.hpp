#pragma once
// Intersection of any two surfaces by marching: seeds where the surfaces meet
// (from pairs of patches of two B-spline surfaces, or from parameter grids
// sampled on each surface and projected onto the other), each traced into a
// curve and fitted with a cubic B-spline.

#include <vector>

#include "curves/bspline_curve.hpp"
#include "intersect/surface_meet.hpp"
#include "surfaces/surface.hpp"
#include "tolerance.hpp"

namespace tavrilon {

// One curve per traced loop or arc, in the order traced; empty when the
// surfaces miss. An unbounded parameter direction is searched over [−10, 10]
// only; touching or coincident surfaces give nothing, and so does a confusion
// above 0.1 (the first step is already shorter than the confusion).
std::vector<BSplineCurve3D> marching_intersection(const Surface& a, const Surface& b, const Tolerance& tol);

// Meeting points seeded from a 25 x 25 grid on `sampled` (unbounded sides cut
// at ±10): the grid samples whose projection distance onto `other` is at most
// that of each grid neighbour, refined by `meet`; `sampled`'s parameters first.
std::vector<ParamQuad> grid_seeds(const Surface& sampled, const Surface& other, const Tolerance& tol);

}  // namespace tavrilon
