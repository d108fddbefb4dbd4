#pragma once
// The local minima of the distance between a whole line and a bounded curve
// as a search in the curve's parameter alone. The line's parameter is free,
// so each curve point C(s) pairs with its foot on the line, and the distance
// is that of C(s) projected along the line onto the plane through a line
// point P: a B-spline (or a curve's exact B-spline image) projects into the
// B-spline with its poles projected, the same weights and knots. The
// stationary points of the distance from P to that curve seed the pair's
// minimisation on the curves themselves, and the pair's tests and merging
// decide as for any pair.

#include <optional>
#include <vector>

#include "curves/curve_arg.hpp"
#include "intersect/numeric/curve_curve_extrema.hpp"
#include "intersect/numeric/param_domain.hpp"
#include "values/tolerance.hpp"

namespace tavrilon {

// The minima (s on a, t on b) when one of a and b is a whole line and the
// other a whole B-spline without corners, a circle, an ellipse, a parabola
// or a hyperbola, whole or trimmed (a whole parabola or hyperbola over the
// window that holds every stationary point of its distance to the line);
// with `crossings_only`, at least those within confusion. Nothing where the search does not apply, or where
// a minimum is not isolated (a contact or a family of equal minima, whose
// extent the general search follows).
std::optional<std::vector<CurveCurveExtremum>> whole_line_minima(const CurveArg& a, const ParamDomain& da,
                                                                 const CurveArg& b, const ParamDomain& db,
                                                                 const Tolerance& tol, bool crossings_only);

}  // namespace tavrilon
