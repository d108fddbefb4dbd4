#pragma once
// Two straight lines in space: a meeting point, parallel, coincident or skew.

#include "curves/line.hpp"
#include "intersect/curve_results.hpp"
#include "tolerance.hpp"

namespace tavrilon {

LineLineIntersection intersect(const Line3D& first, const Line3D& second, const Tolerance& tol);

}  // namespace tavrilon
