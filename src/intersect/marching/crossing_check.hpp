#pragma once
// Whether two surfaces cross at a meeting point rather than touch: on either
// side of the curve, a little way across it, one surface lies on opposite
// sides of the other, by more than the confusion distance.

#include "intersect/marching/curve_direction.hpp"
#include "intersect/marching/march_limits.hpp"
#include "intersect/marching/surface_meet.hpp"
#include "surfaces/surface.hpp"

namespace tavrilon {

// Probes at the distance across the curve where surfaces crossing at the
// angle found at q part by a few confusions (at most the longest step): the
// signed distance of one surface from the other there must change sign and
// exceed the confusion on both sides. Surfaces touching along a curve or at a
// point (within the confusion across a band wide beside their angle), or
// coinciding, fail it. A probe that leaves the first surface's domain is made
// on the second; one that leaves both domains (a corner) passes.
bool crosses_at(const Surface& a, const Surface& b, const ParamQuad& q, const SurfaceD1& da, const SurfaceD1& db,
                const CurveDirection& t, const MarchLimits& limits);

}  // namespace tavrilon
