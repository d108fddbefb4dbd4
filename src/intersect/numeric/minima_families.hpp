#pragma once
// Which minima of the distance between two curves are one contact or one
// family of equal minima, and where each is reported: each family anchored
// on the first curve's base, else the second's.

#include <vector>

#include "intersect/numeric/curve_curve_extrema.hpp"
#include "intersect/numeric/param_domain.hpp"
#include "intersect/numeric/refine_minima.hpp"
#include "values/tolerance.hpp"

namespace tavrilon {

// The one place that tells which minima are one contact or one family: the
// minima `kept` (from grid seeds) and the `extra` ones (from seed boxes),
// one per contact and one per family of equal minima: minima coinciding
// (parameters within `parametric`, across a seam too) are one, at the lower
// of them, a kept one before an extra one;
// minima next to each other along the first curve are one when the distance
// stays flat between them, within confusion where both lie within confusion
// of the other curve (a contact), else within rounding of their distance (a
// family of equal minima); each keeps its lowest member. Ascending by
// distance. `centre` is the middle of both curves' box: what the minimiser
// resolves of a distance grows with the points' reach from it, so that
// moving both curves changes nothing.
// `corners` holds each curve's corners (ascending, in its own parameter),
// past which its derivatives at a minimum tell nothing of its course.
struct PairCorners {
    std::vector<double> a;
    std::vector<double> b;
};

std::vector<CurveCurveExtremum> absorb_minima(const CurveArg& a, const ParamDomain& domain_a, const CurveArg& b,
                                              const ParamDomain& domain_b, std::vector<RefinedMinimum> kept,
                                              std::vector<RefinedMinimum> extra, Point3D centre, const Tolerance& tol,
                                              const PairCorners& corners = {});

}  // namespace tavrilon
