#pragma once
// Distance minima between an unbounded straight curve and any other curve, by
// one-parameter minimisation of the offset of the other curve from the line.

#include <vector>

#include "intersect/numeric/curve_curve_extrema.hpp"
#include "intersect/numeric/straight_curve.hpp"
#include "values/tolerance.hpp"

namespace tavrilon {

// Minima with the first parameter on the line curve `line` (described by
// `straight`) and the second on `curve`, ascending by distance; a flat valley
// is anchored on the curve's base parameter.
std::vector<CurveCurveExtremum> line_curve_minima(const CurveArg& line, const Straight& straight, const CurveArg& curve,
                                                  const ParamDomain& domain, const Tolerance& tol);

}  // namespace tavrilon
