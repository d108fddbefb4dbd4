#pragma once
// Intersection of any two surfaces by marching: seeds where the surfaces meet
// (from pairs of patches of two B-spline surfaces, or from parameter grids
// sampled on each surface and projected onto the other), each traced into a
// curve and fitted with a cubic B-spline.

#include <vector>

#include "curves/bspline/bspline_curve.hpp"
#include "intersect/marching/surface_meet.hpp"
#include "surfaces/surface.hpp"
#include "values/tolerance.hpp"

namespace tavrilon {

// One curve per branch of the meeting set, a closed (periodic) cubic for a
// loop and a clamped one for an arc. Each passes through traced points that
// lie within the confusion distance of both surfaces and is refitted until it
// stays within 0.7 x the confusion of the meeting curve at the middle of
// every span; between those checks it stays within 10 x the confusion of
// both surfaces (what the tests hold it to). In the order traced, empty when the
// surfaces miss. Seeds are searched over [−10, 10] in an unbounded parameter
// direction, and traces end at ±100 there. Touching surfaces, and surfaces
// that coincide within the confusion distance where they meet, give nothing;
// so does a confusion above 0.1. A confusion below what doubles resolve at
// the surfaces' size (0 included) is raised to that.
std::vector<BSplineCurve3D> marching_intersection(const Surface& a, const Surface& b, const Tolerance& tol);

// Meeting points seeded from a 25 x 25 grid on `sampled` (unbounded sides cut
// at ±10), refined by `meet`: the grid samples whose projection distance onto
// `other` is at most that of each grid neighbour (tried again from a few
// points around the sample where `meet` fails there, the surfaces being
// nearly parallel), and those no farther from `other` than from a neighbour
// (a curve may pass between them); `sampled`'s parameters first.
std::vector<ParamQuad> grid_seeds(const Surface& sampled, const Surface& other, const Tolerance& tol);

}  // namespace tavrilon
