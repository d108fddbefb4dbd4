#pragma once
// A straight line with a circle, ellipse, parabola or hyperbola in space. A line
// crossing the conic's plane can meet the conic only where it crosses; a line
// in the plane meets it at the roots of a quadratic.

#include "curves/analytic/circle.hpp"
#include "curves/analytic/ellipse.hpp"
#include "curves/analytic/hyperbola.hpp"
#include "curves/analytic/line.hpp"
#include "curves/analytic/parabola.hpp"
#include "intersect/closed_form/curve_results.hpp"
#include "values/tolerance.hpp"

namespace tavrilon {

LineCircleIntersection intersect(const Line3D& line, const Circle3D& circle, const Tolerance& tol);
LineConicIntersection intersect(const Line3D& line, const Ellipse3D& ellipse, const Tolerance& tol);
LineConicIntersection intersect(const Line3D& line, const Parabola3D& parabola, const Tolerance& tol);
// One branch: meetings with the other branch are not reported.
LineConicIntersection intersect(const Line3D& line, const Hyperbola3D& hyperbola, const Tolerance& tol);

}  // namespace tavrilon
