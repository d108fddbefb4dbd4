#pragma once
// Turning seed pairs into local minima of the distance between two curves:
// bounded two-parameter Newton minimisation, first- and second-order tests,
// then merging of contacts and families of equal minima, each family anchored
// on the first curve's base, else the second's.

#include <span>
#include <vector>

#include "intersect/numeric/bezier_pair_seeds.hpp"
#include "intersect/numeric/box_seeds.hpp"
#include "intersect/numeric/curve_curve_extrema.hpp"
#include "values/tolerance.hpp"

namespace tavrilon {

// A minimum the seeds lead to, marked isolated when the Hessian of
// ½|a(s) − b(t)|² there is clearly positive definite (or the minimum lies
// against an end).
struct RefinedMinimum {
    CurveCurveExtremum extremum;
    bool isolated;
    // How far in each parameter its neighbours along a flat valley may lie
    // (0: only a neighbour's own reach counts).
    double s_reach = 0.0;
    double t_reach = 0.0;
};

// The minima (s on a, t on b) that the seeds lead to, not merged (absorb_minima
// merges them). Where seed i leads to no minimum, fallbacks[i] is refined
// instead when it is given and not NaN (box_seeds.hpp).
std::vector<RefinedMinimum> refine_candidates(const CurveArg& a, const ParamDomain& domain_a, const CurveArg& b,
                                              const ParamDomain& domain_b, std::span<const SeedPair> seeds,
                                              const Tolerance& tol, std::span<const SeedPair> fallbacks = {});
// The same from seed boxes, by their kind (bezier_pair_seeds.hpp): a leaf box is
// minimised within the box, then over the whole domains from a side it is
// held on (and, when that fails, from where Gauss–Newton on a(s) = b(t)
// ends, and with `whole_fallback` over the whole domains from the seed); a
// box with one stationary point keeps it when it is a minimum; a far pair's
// box keeps the minima along its valley that lie inside it. Only points that
// pass the tests come out, none held on a side of its box inside the
// domains.
std::vector<RefinedMinimum> refine_candidates(const CurveArg& a, const ParamDomain& domain_a, const CurveArg& b,
                                              const ParamDomain& domain_b, std::span<const SeedBox> seeds,
                                              const Tolerance& tol, bool whole_fallback);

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
std::vector<CurveCurveExtremum> absorb_minima(const CurveArg& a, const ParamDomain& domain_a, const CurveArg& b,
                                              const ParamDomain& domain_b, std::vector<RefinedMinimum> kept,
                                              std::vector<RefinedMinimum> extra, Point3D centre, const Tolerance& tol);

}  // namespace tavrilon
