#pragma once
// Two circles: coplanar circles meet in closed form; circles whose planes
// cross are not analytic here.

#include "curves/analytic/circle.hpp"
#include "intersect/closed_form/curve_results.hpp"
#include "values/tolerance.hpp"

namespace tavrilon {

// The first of two points lies to the left of the direction from the
// receiver's centre to the argument's, seen from the working frame's z side.
CircleCircleIntersection intersect(const Circle3D& a, const Circle3D& b, const Tolerance& tol);

}  // namespace tavrilon
