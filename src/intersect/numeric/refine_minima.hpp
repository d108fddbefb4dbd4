#pragma once
// Turning seed pairs into local minima of the distance between two curves:
// bounded two-parameter Newton minimisation, first- and second-order tests,
// then merging of flat valleys anchored on the first curve.

#include <span>
#include <vector>

#include "intersect/numeric/box_seeds.hpp"
#include "intersect/numeric/curve_curve_extrema.hpp"
#include "intersect/numeric/span_seeds.hpp"
#include "values/tolerance.hpp"

namespace tavrilon {

// The minima (s on a, t on b) that the seeds lead to, ascending by distance.
std::vector<CurveCurveExtremum> refine_minima(const CurveArg& a, const ParamDomain& domain_a, const CurveArg& b,
                                              const ParamDomain& domain_b, std::span<const SeedPair> seeds,
                                              const Tolerance& tol);

// The minima the seeds lead to, with the same tests, not merged; each marked
// isolated when the Hessian of ½|a(s) − b(t)|² there is clearly positive
// definite (or the minimum lies against an end), so that no flat valley can
// pass through it.
struct RefinedMinimum {
    CurveCurveExtremum extremum;
    bool isolated;
    // How far in each parameter its neighbours along a flat valley may lie
    // (0: only a neighbour's own reach counts).
    double s_reach = 0.0;
    double t_reach = 0.0;
};
std::vector<RefinedMinimum> refine_candidates(const CurveArg& a, const ParamDomain& domain_a, const CurveArg& b,
                                              const ParamDomain& domain_b, std::span<const SeedPair> seeds,
                                              const Tolerance& tol);
// The same from seeds that each keep to their own parameter box (then, when
// that fails, Gauss–Newton on a(s) = b(t), and with `whole_fallback` the
// minimisation over the whole domains).
std::vector<RefinedMinimum> refine_candidates(const CurveArg& a, const ParamDomain& domain_a, const CurveArg& b,
                                              const ParamDomain& domain_b, std::span<const SeedBox> seeds,
                                              const Tolerance& tol, bool whole_fallback);

// `kept` (the result of refine_minima, unchanged) with the extra minima that
// are new: an extra minimum is dropped when it coincides with one kept or
// taken before (parameters within `parametric`) and, unless isolated, when it
// lies in one flat valley with one of them. Ascending by distance.
std::vector<CurveCurveExtremum> absorb_minima(const CurveArg& a, const ParamDomain& domain_a, const CurveArg& b,
                                              const ParamDomain& domain_b, std::vector<CurveCurveExtremum> kept,
                                              std::vector<RefinedMinimum> extra, const Tolerance& tol);

}  // namespace tavrilon
