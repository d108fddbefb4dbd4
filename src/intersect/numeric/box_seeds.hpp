#pragma once
// Starting parameter pairs for minimising the distance between two curves:
// the local minima of a coarse grid of sampled distances, and for each finite
// end of either curve the local minima of its distance to fine samples of the
// other curve.

#include <array>
#include <optional>
#include <vector>

#include "intersect/numeric/param_domain.hpp"
#include "intersect/numeric/straight_curve.hpp"

namespace tavrilon {

// [s, t]: s on the first curve, t on the second.
using SeedPair = std::array<double, 2>;

// The coarse-grid seeds (32 samples a side), then those of a's lower and upper
// end, then those of b's (256 samples of the other curve each); at most 64 per
// group. When one curve alone is straight over its domain: the local minima
// of the distance from 64 samples of the other to their feet on it (at most
// 64; one of each run along which the distance stays within rounding beyond
// `confusion`, none where the other stands still), each with the lowest point
// between its neighbouring samples, then each finite end of the other with
// its foot.
// Whether each curve is straight over its domain is given (Straight::of).
// With `fallbacks` (cleared first) a straight curve's profile minimum beyond
// confusion whose neighbouring samples both lie above it by more than
// rounding seeds only the lowest point between them, when that is lower,
// with the sample as its fallback: fallbacks[i] is to be tried where seed i
// leads to no minimum (NaN: none). Only a straight curve's seeds take them
// (otherwise fallbacks is left empty).
std::vector<SeedPair> box_seeds(const CurveArg& a, const ParamDomain& domain_a, const std::optional<Straight>& line_a,
                                const CurveArg& b, const ParamDomain& domain_b, const std::optional<Straight>& line_b,
                                double confusion, std::vector<SeedPair>* fallbacks = nullptr);

}  // namespace tavrilon
