#pragma once
// A straight line with a sphere, a cylinder or a (double) cone, and a 2D line
// with a 2D circle: one quadratic in the line parameter each.

#include "curves/analytic/circle.hpp"
#include "curves/analytic/line.hpp"
#include "intersect/closed_form/curve_results.hpp"
#include "surfaces/analytic/cone.hpp"
#include "surfaces/analytic/cylinder.hpp"
#include "surfaces/analytic/sphere.hpp"
#include "values/tolerance.hpp"

namespace tavrilon {

LineQuadricIntersection intersect(const Line3D& line, const Sphere& sphere, const Tolerance& tol);
LineQuadricIntersection intersect(const Line3D& line, const Cylinder& cylinder, const Tolerance& tol);
// Both nappes: roots beyond the apex are reported too.
LineQuadricIntersection intersect(const Line3D& line, const Cone& cone, const Tolerance& tol);
LineCircle2DIntersection intersect(const Line2D& line, const Circle2D& circle, const Tolerance& tol);

}  // namespace tavrilon
