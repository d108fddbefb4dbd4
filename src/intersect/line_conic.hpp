#pragma once
// A straight line with a circle, ellipse, parabola or hyperbola in space. A line
// crossing the conic's plane can meet the conic only where it crosses; a line
// in the plane meets it at the roots of a quadratic.

#include "curves/circle.hpp"
#include "curves/ellipse.hpp"
#include "curves/hyperbola.hpp"
#include "curves/line.hpp"
#include "curves/parabola.hpp"
#include "intersect/curve_results.hpp"
#include "tolerance.hpp"

namespace tavrilon {

LineCircleIntersection intersect(const Line3D& line, const Circle3D& circle, const Tolerance& tol);
LineConicIntersection intersect(const Line3D& line, const Ellipse3D& ellipse, const Tolerance& tol);
LineConicIntersection intersect(const Line3D& line, const Parabola3D& parabola, const Tolerance& tol);
// One branch: meetings with the other branch are not reported.
LineConicIntersection intersect(const Line3D& line, const Hyperbola3D& hyperbola, const Tolerance& tol);

}  // namespace tavrilon
