#pragma once
// Intersection of any two surfaces by marching: seeds where the surfaces meet
// (from pairs of patches of two B-spline surfaces, or from parameter grids
// sampled on each surface and projected onto the other), each traced into a
// curve and fitted with a cubic B-spline.

#include <vector>

#include "curves/bspline/bspline_curve.hpp"
#include "intersect/marching/grid_seeds.hpp"
#include "surfaces/surface.hpp"
#include "values/tolerance.hpp"

namespace tavrilon {

// One curve per branch of the meeting set, a closed (periodic) cubic for a
// loop and a clamped one for an arc. Each passes through traced points that
// lie within the confusion distance of both surfaces and is refitted until it
// stays within 0.7 x the confusion of both surfaces at the middle of every
// span; between those checks it stays within 10 x the confusion of both
// surfaces (what the tests hold it to). In the order traced, empty when the
// surfaces miss. An unbounded surface is searched where its partner's box
// is, two unbounded ones within the window of march_limits.hpp. Surfaces that
// touch or coincide within the confusion distance where they meet give
// nothing; so does a confusion above a tenth of the pair's size (its smaller
// radius or patch width). A confusion finer than the walk and the fit work
// to is raised to that; one of 0, NaN or below 0 is a share of the pair's
// size (march_limits.hpp).
std::vector<BSplineCurve3D> marching_intersection(const Surface& a, const Surface& b, const Tolerance& tol);

}  // namespace tavrilon
