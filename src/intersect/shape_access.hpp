/*
 * Gives the surface types a shared set of accessor names, so that a call such as frame(s) picks
 * its field by the argument's type. A dimension is offered just for the types that have an
 * overload: radius takes a sphere or a cylinder, not a cone or a torus.
 */
#pragma once
// The surface dimensions the intersection solvers read, in one place: the
// solvers never touch a surface's storage directly.

#include "frame.hpp"
#include "surfaces/cone.hpp"
#include "surfaces/cylinder.hpp"
#include "surfaces/plane.hpp"
#include "surfaces/sphere.hpp"
#include "surfaces/torus.hpp"

namespace tavrilon::shape {

// The reference points into the surface passed in and is valid no longer than that surface.
inline const Frame3D& frame(const Plane& s) noexcept { return s.frame; }
inline const Frame3D& frame(const Sphere& s) noexcept { return s.frame; }
inline const Frame3D& frame(const Cylinder& s) noexcept { return s.frame; }
inline const Frame3D& frame(const Cone& s) noexcept { return s.frame; }
inline const Frame3D& frame(const Torus& s) noexcept { return s.frame; }

inline double radius(const Sphere& s) noexcept { return s.radius; }
inline double radius(const Cylinder& s) noexcept { return s.radius; }
inline double semi_angle(const Cone& s) noexcept { return s.semi_angle; }
inline double ref_radius(const Cone& s) noexcept { return s.ref_radius; }
inline double major_radius(const Torus& s) noexcept { return s.major_radius; }
inline double minor_radius(const Torus& s) noexcept { return s.minor_radius; }

}  // namespace tavrilon::shape
