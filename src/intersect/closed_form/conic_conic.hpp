#pragma once
// Two conics (circle, ellipse, parabola, hyperbola) other than two circles.
// Coplanar conics meet at the roots of one conic's implicit equation along the
// other's parametrisation; conics in crossing planes meet where one cuts the
// other's plane on the other. Hits carry the receiver's parameter first.

#include "curves/analytic/circle.hpp"
#include "curves/analytic/ellipse.hpp"
#include "curves/analytic/hyperbola.hpp"
#include "curves/analytic/parabola.hpp"
#include "intersect/closed_form/curve_results.hpp"
#include "values/tolerance.hpp"

namespace tavrilon {

CurveCurveIntersection intersect(const Circle3D& a, const Ellipse3D& b, const Tolerance& tol);
CurveCurveIntersection intersect(const Circle3D& a, const Parabola3D& b, const Tolerance& tol);
CurveCurveIntersection intersect(const Circle3D& a, const Hyperbola3D& b, const Tolerance& tol);

// Computed on its own, not as the exchange of circle with ellipse: its points
// lie on the ellipse.
CurveCurveIntersection intersect(const Ellipse3D& a, const Circle3D& b, const Tolerance& tol);
CurveCurveIntersection intersect(const Ellipse3D& a, const Ellipse3D& b, const Tolerance& tol);
CurveCurveIntersection intersect(const Ellipse3D& a, const Parabola3D& b, const Tolerance& tol);
CurveCurveIntersection intersect(const Ellipse3D& a, const Hyperbola3D& b, const Tolerance& tol);

CurveCurveIntersection intersect(const Parabola3D& a, const Circle3D& b, const Tolerance& tol);
CurveCurveIntersection intersect(const Parabola3D& a, const Ellipse3D& b, const Tolerance& tol);
CurveCurveIntersection intersect(const Parabola3D& a, const Parabola3D& b, const Tolerance& tol);
CurveCurveIntersection intersect(const Parabola3D& a, const Hyperbola3D& b, const Tolerance& tol);

CurveCurveIntersection intersect(const Hyperbola3D& a, const Circle3D& b, const Tolerance& tol);
CurveCurveIntersection intersect(const Hyperbola3D& a, const Ellipse3D& b, const Tolerance& tol);
CurveCurveIntersection intersect(const Hyperbola3D& a, const Parabola3D& b, const Tolerance& tol);
CurveCurveIntersection intersect(const Hyperbola3D& a, const Hyperbola3D& b, const Tolerance& tol);

}  // namespace tavrilon
