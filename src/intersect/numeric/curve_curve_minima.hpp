#pragma once
// Every local minimum of the distance between two curve arguments, each a
// whole or a trimmed curve: a closed form for two straight curves, otherwise
// seeded two-parameter minimisation on the curves themselves with seeds from the
// subdivision of the Bezier pieces of their searched forms (curve_image: an
// analytic curve's exact B-spline image; a whole line, parabola or hyperbola
// over a window around the box of a bounded partner, or over the reach of
// an unbounded pair). A continuous family of equal minima is reported once.

#include "curves/curve_arg.hpp"
#include "intersect/numeric/curve_curve_extrema.hpp"
#include "values/tolerance.hpp"

namespace tavrilon {

// first_param on a, second_param on b; ascending by distance.
CurveCurveExtrema curve_curve_minima(const CurveArg& a, const CurveArg& b, const Tolerance& tol);

// The same minima as far as they lie within `confusion`: the search of the
// general method adds only what can lead to such a minimum (the minima
// farther away that the grid seeds lead to are kept as they come).
CurveCurveExtrema curve_curve_near_minima(const CurveArg& a, const CurveArg& b, const Tolerance& tol);

}  // namespace tavrilon
