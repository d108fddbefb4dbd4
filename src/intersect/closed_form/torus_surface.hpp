#pragma once
// A torus with a plane, sphere, cylinder, cone or torus, solved where the
// configuration is symmetric about the torus axis (and for the bitangent
// planes through the centre): latitude circles, meridian circles or the two
// circles of radius R in a bitangent plane. Everything else is not analytic.

#include "intersect/closed_form/surface_results.hpp"
#include "surfaces/analytic/cone.hpp"
#include "surfaces/analytic/cylinder.hpp"
#include "surfaces/analytic/plane.hpp"
#include "surfaces/analytic/sphere.hpp"
#include "surfaces/analytic/torus.hpp"
#include "values/tolerance.hpp"

namespace tavrilon {

TorusPlaneIntersection intersect(const Torus& torus, const Plane& plane, const Tolerance& tol);
TorusSphereIntersection intersect(const Torus& torus, const Sphere& sphere, const Tolerance& tol);
TorusCylinderIntersection intersect(const Torus& torus, const Cylinder& cylinder, const Tolerance& tol);
TorusConeIntersection intersect(const Torus& torus, const Cone& cone, const Tolerance& tol);
// Rings on the receiver's axis.
TorusTorusIntersection intersect(const Torus& torus, const Torus& other, const Tolerance& tol);

}  // namespace tavrilon
