#pragma once
// Two straight lines in the plane: a meeting point, parallel or coincident.

#include "curves/line.hpp"
#include "intersect/curve_results.hpp"
#include "tolerance.hpp"

namespace tavrilon {

// The meeting point is the first line's point at s; t is the second line's
// parameter there.
LineLine2DIntersection intersect(const Line2D& first, const Line2D& second, const Tolerance& tol);

}  // namespace tavrilon
