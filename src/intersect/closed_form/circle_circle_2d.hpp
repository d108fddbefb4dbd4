#pragma once
// Two circles in the plane: two points, a touching point, none, or the same
// circle.

#include "curves/analytic/circle.hpp"
#include "intersect/closed_form/curve_results.hpp"
#include "values/tolerance.hpp"

namespace tavrilon {

// The first of two points lies to the left of the direction from the first
// centre to the second.
CircleCircle2DIntersection intersect(const Circle2D& first, const Circle2D& second, const Tolerance& tol);

}  // namespace tavrilon
