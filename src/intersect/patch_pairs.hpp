#pragma once
// Pairs of pieces of two B-spline surfaces that may meet: the patches whose
// boxes come within the confusion distance, subdivided until each pair is
// shown apart (dropped), flat and crossing transversally, or small.

#include <cstdint>
#include <utility>
#include <vector>

#include "bounding_box_3d.hpp"
#include "surfaces/bspline_surface.hpp"
#include "tolerance.hpp"

namespace tavrilon {

using ParamRange = std::pair<double, double>;

// An accepted pair: the parameter ranges of the piece of the first surface
// (a_u, a_v) and of the second (b_u, b_v), the overlap of their control boxes
// grown by the confusion distance, and whether the pieces cross transversally.
struct PatchPairLeaf {
    ParamRange a_u;
    ParamRange a_v;
    ParamRange b_u;
    ParamRange b_v;
    BoundingBox3D region;
    bool transversal = false;
    std::uint32_t depth = 0;
};

// The leaves in the order they were accepted; `complete` is false when a pair
// was accepted at the depth limit or with the split budget spent.
struct PatchPairs {
    std::vector<PatchPairLeaf> leaves;
    bool complete = true;
};

// Builds each surface's patch tree on first use.
PatchPairs patch_pairs(const BSplineSurface& a, const BSplineSurface& b, const Tolerance& tol);

}  // namespace tavrilon
