#pragma once
// Point projection onto a B-spline surface and the distance extrema, over the
// surface's patch tree.

#include <vector>

#include "surfaces/bspline/patch_search.hpp"
#include "surfaces/bspline/patch_tree.hpp"
#include "surfaces/bspline/surface_grid.hpp"
#include "values/point.hpp"
#include "values/projection.hpp"
#include "values/tolerance.hpp"

namespace tavrilon {

// The pruning slack of a query: (diagonal of the root box + distance from the
// point to it)·1e-12.
double projection_slack(const PatchTree& tree, Point3D point) noexcept;

// The closest point found: the patch boxes are walked nearest first, each
// visited patch's net tightens the best distance with its corners and stays a
// candidate when its distance bound can beat it; the candidates are searched
// in order of their nearest control point. A distance at or below
// tol.confusion is reported as 0. `counters`, when given, records the work.
SurfaceProjection project_onto_surface(const SurfaceGrid& grid, const PatchTree& tree, Point3D point,
                                       const Tolerance& tol, PatchSearchCounters* counters = nullptr);

// Local minima of the distance: the closest point first, then the others by
// ascending distance, no two surface points within tol.confusion. Every patch
// is searched for all its minima, and each is polished inside the smooth
// regions that hold it; a result on a crease knot is kept only when the
// distance does not fall across the crease into the neighbouring patch.
std::vector<SurfaceProjection> surface_extrema(const SurfaceGrid& grid, const PatchTree& tree, Point3D point,
                                               const Tolerance& tol);

}  // namespace tavrilon
