#pragma once
// Every local minimum of the distance between two curve arguments, each a
// whole or a trimmed curve: a closed form for two straight curves, a search
// along the other curve when one is an unbounded line, seeded two-parameter
// minimisation otherwise. A continuous family of equal minima is reported once.

#include "curves/curve_arg.hpp"
#include "intersect/curve_curve_extrema.hpp"
#include "tolerance.hpp"

namespace tavrilon {

// first_param on a, second_param on b; ascending by distance.
CurveCurveExtrema curve_curve_minima(const CurveArg& a, const CurveArg& b, const Tolerance& tol);

}  // namespace tavrilon
