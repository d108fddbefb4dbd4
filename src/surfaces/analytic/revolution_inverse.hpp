#pragma once
// Closed-form inverse evaluations and derivatives of the surfaces of
// revolution. The inverse evaluations double as predicates for the intersection
// solvers, so they are free functions of the frame and the dimensions.

#include <cstdint>

#include "surfaces/surface_support.hpp"
#include "values/frame.hpp"

namespace tavrilon {

// (u, v) of the orthogonal foot of `point` on the full generator line (both
// nappes) of the cone with reference radius R and semi-angle a. A point within
// 1e-9 (|R| + |h|) of the axis, h its height in the frame, gets u = 0;
// otherwise the nappe on the point's side of the apex decides u.
SurfaceParameters cone_parameters(const Frame3D& frame, Point3D point, double ref_radius, double semi_angle) noexcept;

// (u, v) of the nearest point of the torus tube in the point's meridian: u is
// the point's angle about the axis (or the opposite angle when the major radius
// is below the minor one and the opposite tube is strictly nearer), v the angle
// of the point seen from that tube's centre. Both in [0, 2pi).
SurfaceParameters torus_parameters(const Frame3D& frame, Point3D point, double major_radius,
                                   double minor_radius) noexcept;

// Partial derivatives of order (du, dv) with 1 <= du + dv <= 2; the zero vector
// for any other order.
Vector3D sphere_derivative(const Frame3D& frame, std::uint32_t du, std::uint32_t dv, double radius, double u,
                           double v) noexcept;
Vector3D torus_derivative(const Frame3D& frame, std::uint32_t du, std::uint32_t dv, double major_radius,
                          double minor_radius, double u, double v) noexcept;

}  // namespace tavrilon
