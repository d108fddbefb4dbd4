#pragma once
// Tracing of one curve along which two surfaces meet, from a meeting point in
// both directions, with an adaptive step corrected back onto both surfaces.

#include <span>
#include <vector>

#include "intersect/surface_meet.hpp"
#include "intersect/traced_curves.hpp"
#include "surfaces/surface.hpp"
#include "tolerance.hpp"

namespace tavrilon {

// Walks from `seed` (a meeting point within confusion) along N_A × N_B, then
// against it unless the first walk closed a loop, each walk ending at a
// non-periodic domain edge, where the surfaces turn tangent, where the step
// falls below confusion or after 2000 steps. The joined polyline is offered
// to `traced`. Nothing is walked when the seed lies on a curve already traced
// or the surfaces are tangent there. Reads `confusion` and `angular`.
// The polyline of a traced curve from its walks away from `start`: the
// forward walk alone when it closed the loop (it then ends at `start`), the
// backward walk alone, reversed, when it closed the loop, otherwise the
// backward walk reversed, `start`, then the forward walk.
std::vector<Point3D> joined_polyline(Point3D start, std::span<const Point3D> forward, bool forward_closed,
                                     std::span<const Point3D> backward, bool backward_closed);

void follow_intersection(TracedCurves& traced, const Surface& a, const Surface& b, const ParamQuad& seed,
                         const Tolerance& tol);

}  // namespace tavrilon
