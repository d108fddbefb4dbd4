#pragma once
// A plane with a plane, sphere, cylinder or (double) cone, the plane always
// the receiver: the exact curve of intersection, a point, or nothing.

#include "intersect/closed_form/surface_results.hpp"
#include "surfaces/analytic/cone.hpp"
#include "surfaces/analytic/cylinder.hpp"
#include "surfaces/analytic/plane.hpp"
#include "surfaces/analytic/sphere.hpp"
#include "values/tolerance.hpp"

namespace tavrilon {

// The line runs along n × m (receiver's normal × argument's).
PlanePlaneIntersection intersect(const Plane& plane, const Plane& other, const Tolerance& tol);
PlaneSphereIntersection intersect(const Plane& plane, const Sphere& sphere, const Tolerance& tol);
PlaneCylinderIntersection intersect(const Plane& plane, const Cylinder& cylinder, const Tolerance& tol);
PlaneConeIntersection intersect(const Plane& plane, const Cone& cone, const Tolerance& tol);

}  // namespace tavrilon
