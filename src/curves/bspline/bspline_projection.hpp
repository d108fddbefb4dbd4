#pragma once
// The objective that the Newton refinement of each stationary point of the
// distance from a B-spline curve to a point minimises.

#include "curves/bspline/bspline_curve.hpp"
#include "math/newton_min_1d.hpp"
#include "values/point.hpp"

namespace tavrilon {

// Half the squared distance to `point` with its first two derivatives at x;
// at or above `upper` the curve is evaluated just below x.
Jet1D refine_projection(const BSplineCurve3D& curve, double x, Point3D point, double upper);

}  // namespace tavrilon
