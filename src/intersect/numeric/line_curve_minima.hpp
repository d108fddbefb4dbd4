#pragma once
// Distance minima between an unbounded straight curve and any other curve.
// The distance to a line depends on the curve's parameter alone (the line's
// point is the foot of the curve's), so each minimum is refined by
// one-parameter minimisation of the curve's offset from the line, which keeps
// a tangent contact sharp. The starts come from the subdivision of the Bezier
// pieces of the curve's offsets (pruned by the pieces' hulls and leg cones),
// which misses no isolated minimum; the curve's corners and ends are tested
// directly.

#include <optional>
#include <vector>

#include "intersect/numeric/curve_curve_extrema.hpp"
#include "intersect/numeric/curve_image.hpp"
#include "intersect/numeric/span_seeds.hpp"
#include "intersect/numeric/straight_curve.hpp"
#include "values/tolerance.hpp"

namespace tavrilon {

// Minima with the first parameter on the line curve `line` (described by
// `straight`) and the second on `curve` (searched as `curve_form`), ascending
// by distance; a flat valley is anchored on the curve's base parameter. In
// Crossings mode only those within confusion. Nothing when the curve's form
// has no Bezier pieces.
std::optional<std::vector<CurveCurveExtremum>> line_curve_minima(const CurveArg& line, const Straight& straight,
                                                                 const CurveArg& curve, const SearchedCurve& curve_form,
                                                                 const Tolerance& tol, SeedMode mode);

}  // namespace tavrilon
