#pragma once
// Axis-aligned boxes of the surfaces: exact for the sphere and the torus, the
// box of the poles for a B-spline surface, absent for the unbounded plane,
// cylinder and cone, which are placed by a point and a radius instead.

#include <optional>

#include "surfaces/surface.hpp"
#include "values/bounding_box_3d.hpp"

namespace tavrilon {

// The centre ± the radius on every axis.
BoundingBox3D bounding_box(const Sphere& sphere);
// On world axis k, the centre ± (R·hypot(x_k, y_k) + r).
BoundingBox3D bounding_box(const Torus& torus);
// The box of the poles (it holds the surface: every weight is positive);
// nothing only for a surface without poles.
std::optional<BoundingBox3D> bounding_box(const BSplineSurface& surface);
// The box of a bounded surface; nothing for an unbounded one.
std::optional<BoundingBox3D> bounding_box(const Surface& surface);

// Where an unbounded surface lies: its frame's origin (a plane's point, an
// axis point) and its radius (|ref_radius| for a cone, 0 for a plane).
struct SurfacePlacement {
    Point3D origin;
    double radius = 0.0;
};
// The placement of an unbounded surface; nothing for a bounded one.
std::optional<SurfacePlacement> placement(const Surface& surface);

}  // namespace tavrilon
