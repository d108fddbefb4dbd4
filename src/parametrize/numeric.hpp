#pragma once
// The sampled image of any curve in a surface's parameter space: the curve is
// sampled uniformly over its range and every sample projected onto the
// surface. Works for every curve and surface pair and never fails; whether the
// curve lies on the surface is not judged.

#include <cstddef>
#include <vector>

#include "curves/curve_arg.hpp"
#include "surfaces/surface.hpp"
#include "values/point.hpp"
#include "values/tolerance.hpp"

namespace tavrilon {

// The sample count asked for by n: max(n, 2). More than MAX_RESULT_ITEMS
// are refused with OversizedRequest (a std::bad_alloc).
std::size_t parametrize_sample_count(std::size_t n);

// max(n, 2) samples at t_i = (i·(b − a))/(m − 1) + a over the curve's range,
// a non-finite start taken as −10 and a non-finite end as +10; one (u, v) per
// sample, in order. More than MAX_RESULT_ITEMS samples are refused with
// OversizedRequest (a std::bad_alloc) before anything is allocated.
std::vector<Point2D> parametrize_numeric(const CurveArg& curve, const Surface& surface, std::size_t n,
                                         const Tolerance& tol);

}  // namespace tavrilon
