#pragma once
// What the pieces of a marching walk share: the pair walked on with what is
// traced so far, the jump bound on a step, and the point met halfway along
// a step.

#include <cmath>
#include <cstddef>
#include <optional>

#include "intersect/marching/curve_direction.hpp"
#include "intersect/marching/march_limits.hpp"
#include "intersect/marching/traced_curves.hpp"
#include "surfaces/surface.hpp"

namespace tavrilon {

// The surfaces a walk runs along, their limits, and the fragments traced.
struct WalkPair {
    const TracedCurves& traced;
    const Surface& a;
    const Surface& b;
    const MarchLimits& limits;
};

// The first step of a walk turns at most FIRST_TURN radians; halfway along a
// step the curve turns off the chord by no more than the ends do and that.
inline constexpr double FIRST_TURN = 0.05;

// A point more than two steps of length h away was not reached along the
// curve: the step jumped to another stretch or branch.
inline double jump_bound(double h) noexcept { return 2.0 * h; }

// A traced point where the curve runs along `tangent`, at p on the first
// surface and on_b on the second, with the crossing and normals of `d` (0
// and zero normals, unknown, without it).
inline TracedPoint traced_point(Point3D p, Point3D on_b, const ParamQuad& at, Vector3D tangent,
                                const std::optional<CurveDirection>& d, bool node, bool corner) noexcept {
    if (!d) return {p, at, tangent, node, corner, 0.0, {}, {}, p - on_b};
    return {p, at, tangent, node, corner, d->crossing, d->normal_a, d->normal_b, p - on_b};
}

// Parameter k's value x taken on the turn of `near` where it is periodic:
// the two lie within half a period, however each was wrapped.
inline double on_turn_of(const MarchLimits& limits, std::size_t k, double near, double x) noexcept {
    const double period = limits.period[k];
    return period > 0.0 ? x + std::round((near - x) / period) * period : x;
}

// A start for Newton's method: parameters near the point sought, with both
// surfaces' derivatives taken close to it.
struct NearStart {
    ParamQuad guess;
    const SurfaceD1& da;
    const SurfaceD1& db;
};

// The point of the curve halfway along the chord from p to q (met in the
// plane across the chord's middle), when it lies within the chord's bulge
// allowance: otherwise the step has jumped to another stretch or branch.
// Without `near` Newton's method starts from `start`, or from the
// parameters' average, and the derivatives there.
std::optional<TracedPoint> halfway(const WalkPair& pair, const TracedPoint& p, const TracedPoint& q,
                                   const std::optional<NearStart>& near = std::nullopt,
                                   const std::optional<ParamQuad>& start = std::nullopt);

}  // namespace tavrilon
