#pragma once
// A straight line with a plane: one crossing point, parallel or lying in it.

#include "curves/line.hpp"
#include "intersect/curve_results.hpp"
#include "surfaces/plane.hpp"
#include "tolerance.hpp"

namespace tavrilon {

// The crossing carries the line parameter with its point.
LinePlaneIntersection intersect(const Line3D& line, const Plane& plane, const Tolerance& tol);

}  // namespace tavrilon
