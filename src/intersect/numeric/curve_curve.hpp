#pragma once
// Numeric intersection of two curve arguments: the distance minima within
// `confusion` become hits, tangent contacts marked by multiplicity 2.

#include <span>
#include <utility>
#include <vector>

#include "curves/curve_arg.hpp"
#include "intersect/closed_form/hit_records.hpp"
#include "intersect/numeric/curve_curve_extrema.hpp"
#include "intersect/numeric/numeric_hits.hpp"
#include "values/tolerance.hpp"

namespace tavrilon {

// The hits of two curves, ascending by the parameter on the first curve.
using CurveCurveHits = NumericHits<CurveCurveHit>;

// Each point is the first curve's; one hit per contact, at its nearest
// point.
CurveCurveHits intersect_curve_curve(const CurveArg& a, const CurveArg& b, const Tolerance& tol);

// The hits among `minima` (ascending by distance, one per contact, as
// curve_curve_near_minima gives them): distance at most `confusion`,
// multiplicity 2 when the tangents' sine is at most `angular`, sorted by the
// first parameter.
std::vector<CurveCurveHit> hits_at_minima(const CurveArg& a, const CurveArg& b,
                                          std::span<const CurveCurveExtremum> minima, const Tolerance& tol);

}  // namespace tavrilon
