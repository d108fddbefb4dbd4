#pragma once
// Tracing of one curve along which two surfaces meet, from a meeting point in
// both directions, with an adaptive step corrected back onto both surfaces.

#include <optional>

#include "intersect/marching/curve_direction.hpp"
#include "intersect/marching/march_limits.hpp"
#include "intersect/marching/surface_meet.hpp"
#include "intersect/marching/traced_curves.hpp"
#include "surfaces/surface.hpp"

namespace tavrilon {

// The stored segment whose curve passes through p, a meeting point at
// parameters `at`: a segment near p whose curve, met in the plane through p
// across the segment, comes back within `least` of p, or within the band's
// half-width at a shallow crossing where p lies in that band (the curve's
// direction at p keeps near the segment's, and the surfaces stay within the
// confusion between). Where that meeting fails, being within the segment's
// bulge allowance counts. A segment whose parameters lie far from `at` on
// either surface (another fold of it passing near) does not count.
std::optional<TracedSegment> traced_through(const TracedCurves& traced, const Surface& a, const Surface& b, Point3D p,
                                            const ParamQuad& at, const MarchLimits& limits, double least);

// Walks from `seed` (a meeting point) along N_A × N_B, then against it unless
// the first walk closed a loop, and stores each walk as a fragment linked to
// the other at the seed. A walk ends at the edge of a parameter's traced
// range, where it closes on the seed, where it runs into a stored fragment
// (linked to it when that is near the fragment's free end), where the step
// would fall below the shortest step (linked to another walk's end that
// stalled so nearby: the two reach the tip of a hairpin from either side;
// otherwise marked stalled), or after a step count no curve inside
// the traced ranges needs. Steps follow the curvature so that a cubic through
// the points stays within the confusion of the curve. Nothing is walked when
// the seed's curve is already traced or the surfaces are tangent there.
void follow_intersection(TracedCurves& traced, const Surface& a, const Surface& b, const ParamQuad& seed,
                         const MarchLimits& limits);

}  // namespace tavrilon
