#pragma once
// A circle, ellipse, parabola or hyperbola with a plane, sphere, cylinder or
// (double) cone: the conic lies on the surface, or meets it in at most four
// points, each with its conic parameter and a multiplicity.

#include "curves/analytic/circle.hpp"
#include "curves/analytic/ellipse.hpp"
#include "curves/analytic/hyperbola.hpp"
#include "curves/analytic/parabola.hpp"
#include "intersect/closed_form/curve_results.hpp"
#include "surfaces/analytic/cone.hpp"
#include "surfaces/analytic/cylinder.hpp"
#include "surfaces/analytic/plane.hpp"
#include "surfaces/analytic/sphere.hpp"
#include "values/tolerance.hpp"

namespace tavrilon {

CircleSurfaceIntersection intersect(const Circle3D& conic, const Plane& surface, const Tolerance& tol);
CircleSurfaceIntersection intersect(const Circle3D& conic, const Sphere& surface, const Tolerance& tol);
CircleSurfaceIntersection intersect(const Circle3D& conic, const Cylinder& surface, const Tolerance& tol);
CircleSurfaceIntersection intersect(const Circle3D& conic, const Cone& surface, const Tolerance& tol);

CurveSurfaceIntersection intersect(const Ellipse3D& conic, const Plane& surface, const Tolerance& tol);
CurveSurfaceIntersection intersect(const Ellipse3D& conic, const Sphere& surface, const Tolerance& tol);
CurveSurfaceIntersection intersect(const Ellipse3D& conic, const Cylinder& surface, const Tolerance& tol);
CurveSurfaceIntersection intersect(const Ellipse3D& conic, const Cone& surface, const Tolerance& tol);

CurveSurfaceIntersection intersect(const Parabola3D& conic, const Plane& surface, const Tolerance& tol);
CurveSurfaceIntersection intersect(const Parabola3D& conic, const Sphere& surface, const Tolerance& tol);
CurveSurfaceIntersection intersect(const Parabola3D& conic, const Cylinder& surface, const Tolerance& tol);
CurveSurfaceIntersection intersect(const Parabola3D& conic, const Cone& surface, const Tolerance& tol);

// One branch: meetings of the other branch are not reported.
CurveSurfaceIntersection intersect(const Hyperbola3D& conic, const Plane& surface, const Tolerance& tol);
CurveSurfaceIntersection intersect(const Hyperbola3D& conic, const Sphere& surface, const Tolerance& tol);
CurveSurfaceIntersection intersect(const Hyperbola3D& conic, const Cylinder& surface, const Tolerance& tol);
CurveSurfaceIntersection intersect(const Hyperbola3D& conic, const Cone& surface, const Tolerance& tol);

}  // namespace tavrilon
