#pragma once
// A straight line with a plane: one crossing point, parallel or lying in it.

#include "curves/analytic/line.hpp"
#include "intersect/closed_form/curve_results.hpp"
#include "surfaces/analytic/plane.hpp"
#include "values/tolerance.hpp"

namespace tavrilon {

// The crossing carries the line parameter with its point.
LinePlaneIntersection intersect(const Line3D& line, const Plane& plane, const Tolerance& tol);

}  // namespace tavrilon
