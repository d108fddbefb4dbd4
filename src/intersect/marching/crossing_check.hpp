#pragma once
// Whether two surfaces cross at a meeting point rather than touch: a little
// way across the curve on either side, one surface lies on opposite sides of
// the other, by about the confusion distance. And whether they stay within
// the confusion of each other between a meeting point and a point beside it.

#include "intersect/marching/curve_direction.hpp"
#include "intersect/marching/march_limits.hpp"
#include "intersect/marching/surface_meet.hpp"
#include "surfaces/surface.hpp"

namespace tavrilon {

// Probes at the distance across the curve where surfaces crossing at the
// angle found at q part by a few confusions (at most the longest step): the
// signed distance of one surface from the other there must change sign,
// exceed the confusion on one side and a quarter of it on the other (where
// curvature turns the pair back). Surfaces touching along a curve or at a
// point (within the confusion across a band wide beside their angle), or
// coinciding, fail it. The probes are made across the first surface and,
// where they show no crossing or leave its domain, across the second (near a
// fold of one surface only the other may show it): the crossing holds where
// either shows it, and where no probe stays on either surface (a corner).
// Where they show none and a probe across one surface leaves it, they are
// made again at half the distance: that surface may turn back at a fold
// nearer than the full distance.
bool crosses_at(const Surface& a, const Surface& b, const ParamQuad& q, const SurfaceD1& da, const SurfaceD1& db,
                const CurveDirection& t, const MarchLimits& limits);

// Whether the surfaces stay within the confusion of each other halfway from
// the meeting point q to p, a point of the first surface: so they do between
// two points of one curve across the band where the surfaces cross at a small
// angle, while two branches crossing where the surfaces are tangent (a node)
// part by about the curvature times the square of their distance. True where
// the halfway point leaves a surface's range and cannot be probed.
bool close_between(const Surface& a, const Surface& b, const MeetingPoint& q, Point3D p, const MarchLimits& limits);

}  // namespace tavrilon
