#pragma once
// Starting points for tracing the curves of an accepted pair of pieces of two
// B-spline surfaces. Inside a transversal pair the curves have no loop (a
// derivative direction of one piece never lies in the other's tangent
// planes), so each one reaches the boundary of a piece: the crossings of the
// eight boundary curves with the other piece are the seeds, each given by the
// pair whose two pieces hold it. Any other pair is seeded from its middle.

#include <functional>

#include "intersect/marching/patch_pairs.hpp"
#include "intersect/marching/surface_meet.hpp"
#include "intersect/marching/traced_curves.hpp"
#include "surfaces/surface.hpp"

namespace tavrilon {

// Receives each seed as it is found.
using SeedSink = std::function<void(const ParamQuad&)>;

// Hands the meeting points found to `found` one by one; with `traced`, leaves
// out the crossings of boundary curves that a traced curve makes already. A
// sink that traces each seed at once lets the crossings after it be tested
// against the curve it traced.
void leaf_seeds(const Surface& a, const Surface& b, const PatchPairLeaf& leaf, const PieceNets& nets,
                double confusion, const TracedCurves* traced, const SeedSink& found);

}  // namespace tavrilon
