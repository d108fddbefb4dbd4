#pragma once
// Turning seed pairs into local minima of the distance between two curves:
// bounded two-parameter Newton minimisation, first- and second-order tests.
// Which of them are one contact or one family: minima_families.hpp.

#include <span>
#include <vector>

#include "intersect/numeric/bezier_pair_seeds.hpp"
#include "intersect/numeric/box_seeds.hpp"
#include "intersect/numeric/curve_curve_extrema.hpp"
#include "intersect/numeric/curve_evaluator.hpp"
#include "intersect/numeric/param_domain.hpp"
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

// Whether (s, t) passes the first- and second-order tests of a minimum of
// the distance between the curves, each parameter within its domain's
// search bounds.
bool passes_minimum_tests(double s, double t, const CurveEvaluator& ea, const ParamDomain& domain_a,
                          const CurveEvaluator& eb, const ParamDomain& domain_b, double confusion);

}  // namespace tavrilon
