#pragma once
// Two straight lines in space: a meeting point, parallel, coincident or skew.

#include "curves/analytic/line.hpp"
#include "intersect/closed_form/curve_results.hpp"
#include "values/tolerance.hpp"

namespace tavrilon {

LineLineIntersection intersect(const Line3D& first, const Line3D& second, const Tolerance& tol);

}  // namespace tavrilon
