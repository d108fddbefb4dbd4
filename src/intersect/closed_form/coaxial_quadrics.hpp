#pragma once
// Pairs of quadrics other than the plane, solved where they share an axis of
// revolution (two cylinders need only parallel axes): lines along the axis or
// rings about it. Every other configuration is not analytic here.

#include "intersect/closed_form/surface_results.hpp"
#include "surfaces/analytic/cone.hpp"
#include "surfaces/analytic/cylinder.hpp"
#include "surfaces/analytic/sphere.hpp"
#include "values/tolerance.hpp"

namespace tavrilon {

// Lines along the receiver's axis direction.
CylinderCylinderIntersection intersect(const Cylinder& cylinder, const Cylinder& other, const Tolerance& tol);
// Rings on the receiver's axis, ordered along it.
ConeConeIntersection intersect(const Cone& cone, const Cone& other, const Tolerance& tol);
// One ring per nappe, the one behind the apex first.
ConeCylinderIntersection intersect(const Cone& cone, const Cylinder& cylinder, const Tolerance& tol);
SphereCylinderIntersection intersect(const Sphere& sphere, const Cylinder& cylinder, const Tolerance& tol);
SphereConeIntersection intersect(const Sphere& sphere, const Cone& cone, const Tolerance& tol);
// The circle's normal points from the receiver's centre to the argument's.
SphereSphereIntersection intersect(const Sphere& sphere, const Sphere& other, const Tolerance& tol);

}  // namespace tavrilon
