#pragma once
// Pairs of pieces of two B-spline surfaces that may meet: the patches whose
// boxes come within the confusion distance, subdivided until each pair is
// shown apart or coincident (dropped), flat (each piece against the smaller
// of the two as well) and crossing transversally, or small (next to the
// confusion and to the smaller surface alike).

#include <functional>
#include <limits>
#include <span>
#include <utility>

#include "surfaces/bspline/bspline_surface.hpp"
#include "surfaces/bspline/net_cones.hpp"
#include "surfaces/bspline/net_pool.hpp"
#include "values/bounding_box_3d.hpp"
#include "values/tolerance.hpp"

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
};

// The shapes and Cartesian control points of the two pieces of an accepted
// pair; valid during the call that receives them.
struct PieceNets {
    NetShape a_shape;
    NetShape b_shape;
    std::span<const Point3D> a_points;
    std::span<const Point3D> b_points;
};

// The normal of a net: the cross product of its two edge directions, not
// normalised.
inline Vector3D net_normal(std::span<const Point3D> points, const NetShape& shape) noexcept {
    const auto [d_u, d_v] = net_directions(points, shape.rows, shape.cols);
    return cross(d_u, d_v);
}

// The range of the projections x·n of the points, NaN projections ignored
// (a comparison with NaN is false, and the bounds themselves never are NaN).
inline std::pair<double, double> projection_range(std::span<const Point3D> points, Vector3D n) noexcept {
    double lo = std::numeric_limits<double>::infinity();
    double hi = -lo;
    for (const Point3D& p : points) {
        const double s = dot(Vector3D{p.x, p.y, p.z}, n);
        lo = s < lo ? s : lo;
        hi = s > hi ? s : hi;
    }
    return {lo, hi};
}

using PatchPairSink = std::function<void(const PatchPairLeaf&, const PieceNets&)>;

// Hands every leaf to `sink` as soon as it is accepted. Each pair of patches
// is subdivided to its end (with a budget of its own) before the next is
// taken, so that the pending pieces never outnumber the depth of one
// subdivision. Pieces of one surface that lie within the confusion distance of
// the other all over (coincident there) are dropped. Returns whether the
// subdivision was complete. Builds each surface's patch tree on first use.
bool for_each_patch_pair(const BSplineSurface& a, const BSplineSurface& b, const Tolerance& tol,
                         const PatchPairSink& sink);

}  // namespace tavrilon
