#pragma once
// Two circles: coplanar circles meet in closed form; circles whose planes
// cross are not analytic here.

#include "curves/circle.hpp"
#include "intersect/curve_results.hpp"
#include "tolerance.hpp"

namespace tavrilon {

// The first of two points lies to the left of the direction from the
// receiver's centre to the argument's, seen from the working frame's z side.
CircleCircleIntersection intersect(const Circle3D& a, const Circle3D& b, const Tolerance& tol);

}  // namespace tavrilon
