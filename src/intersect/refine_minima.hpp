#pragma once
// Turning seed pairs into local minima of the distance between two curves:
// bounded two-parameter Newton minimisation, first- and second-order tests,
// then merging of flat valleys anchored on the first curve.

#include <span>
#include <vector>

#include "intersect/box_seeds.hpp"
#include "intersect/curve_curve_extrema.hpp"
#include "tolerance.hpp"

namespace tavrilon {

// The minima (s on a, t on b) that the seeds lead to, ascending by distance.
std::vector<CurveCurveExtremum> refine_minima(const CurveArg& a, const ParamDomain& domain_a, const CurveArg& b,
                                              const ParamDomain& domain_b, std::span<const SeedPair> seeds,
                                              const Tolerance& tol);

}  // namespace tavrilon
