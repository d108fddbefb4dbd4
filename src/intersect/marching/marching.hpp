#pragma once
// Intersection of any two surfaces by marching: seeds where the surfaces meet
// (from pairs of patches of two B-spline surfaces, or from parameter grids
// sampled on each surface and projected onto the other), each traced into a
// curve and fitted with a cubic B-spline.

#include <cstddef>
#include <utility>
#include <vector>

#include "curves/bspline/bspline_curve.hpp"
#include "intersect/marching/leaf_seeds.hpp"
#include "intersect/marching/surface_meet.hpp"
#include "intersect/marching/traced_curves.hpp"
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
// radius or patch width). A confusion below what doubles resolve at the
// surfaces' size (0 included) is raised to that.
std::vector<BSplineCurve3D> marching_intersection(const Surface& a, const Surface& b, const Tolerance& tol);

// Meeting points seeded from a 25 x 25 grid on `sampled` over the given
// parameter ranges, refined by `meet`: the grid samples whose projection
// distance onto `other` is at most that of each grid neighbour (tried again
// from a few points around the sample where `meet` fails there, the surfaces
// being nearly parallel), and those no farther from `other` than from a
// neighbour (a curve may pass between them); `sampled`'s parameters first.
std::vector<ParamQuad> grid_seeds(const Surface& sampled, const Surface& other, std::pair<double, double> u_range,
                                  std::pair<double, double> v_range, const Tolerance& tol);
// The same handed to `found` one by one as they are met. With `traced`, a
// sample that is not the nearest to `other` among its neighbours is left out
// where a traced curve passes through a grid cell beside it: the curve
// passing between the samples there is that one. `side` is 0 when `sampled`
// is the first surface of the traced quadruples, 2 when it is the second. A
// sink that traces each seed at once lets the samples after it be tested
// against its curve.
void grid_seeds(const Surface& sampled, const Surface& other, std::pair<double, double> u_range,
                std::pair<double, double> v_range, const Tolerance& tol, const TracedCurves* traced, std::size_t side,
                const SeedSink& found);

}  // namespace tavrilon
