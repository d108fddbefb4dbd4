#pragma once
// Meeting points of two surfaces: Newton's method on A(u_a, v_a) = B(u_b, v_b),
// optionally also in a given plane, from a parameter quadruple.

#include <array>
#include <cstddef>
#include <optional>
#include <utility>

#include "surfaces/surface.hpp"
#include "values/point.hpp"
#include "values/vector.hpp"

namespace tavrilon {

// (u_a, v_a, u_b, v_b): parameters on the first surface, then on the second.
using ParamQuad = std::array<double, 4>;

// The plane through `point` with unit `normal` that a meeting point must also
// lie in.
struct StepPlane {
    Point3D point;
    Vector3D normal;
};

// Each parameter of a non-periodic direction clamped into its bounds (an
// infinite bound leaves that side open); periodic ones unchanged unless more
// than a period outside the domain, then taken back into it.
ParamQuad within_bounds(const Surface& a, const Surface& b, const ParamQuad& q);

// A meeting point with both surfaces' point and first derivatives there.
struct MeetingPoint {
    ParamQuad at{};
    SurfaceD1 a;
    SurfaceD1 b;
};

// A quadruple where |A − B| ≤ confusion (and, with a plane, the point A lies
// within confusion of it), with the derivatives there, which the last step
// left; or nothing: a singular system, no more descent, or 32 steps without
// getting there. Without a plane each step is the least-norm solution of the
// three linearised equations in four unknowns. With `near`, both surfaces'
// derivatives close to the seed (the last point of a walk), the first step
// takes those, which saves evaluating them at the seed.
std::optional<MeetingPoint> meet_at(const Surface& a, const Surface& b, const ParamQuad& seed,
                                    const std::optional<StepPlane>& plane, double confusion,
                                    const std::pair<const SurfaceD1&, const SurfaceD1&>* near = nullptr);

// A quadruple where |A − B| ≤ confusion with parameter `fixed` (0 to 3) held
// at `value`: damped Newton on the other three from `start`, kept within
// bounds; nothing on a singular system or without getting there.
std::optional<ParamQuad> meet_with_fixed(const Surface& a, const Surface& b, const ParamQuad& start, std::size_t fixed,
                                         double value, double confusion);

}  // namespace tavrilon
