#pragma once
// Two straight lines in the plane: a meeting point, parallel or coincident.

#include "curves/analytic/line.hpp"
#include "intersect/closed_form/curve_results.hpp"
#include "values/tolerance.hpp"

namespace tavrilon {

// The meeting point is the first line's point at s; t is the second line's
// parameter there.
LineLine2DIntersection intersect(const Line2D& first, const Line2D& second, const Tolerance& tol);

}  // namespace tavrilon
