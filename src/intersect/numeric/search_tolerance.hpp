#pragma once
// The tolerance the numeric curve searches judge by: the caller's, resolved
// (values/resolved_tolerance.hpp) at the largest coordinate where the two
// inputs can meet, so that NaN, negative and zero fields and a confusion
// distance below what doubles resolve there give every search an end.

#include "curves/curve_arg.hpp"
#include "surfaces/surface.hpp"
#include "values/tolerance.hpp"

namespace tavrilon {

Tolerance search_tolerance(const CurveArg& a, const CurveArg& b, const Tolerance& tol);
Tolerance search_tolerance(const CurveArg& curve, const Surface& surface, const Tolerance& tol);

}  // namespace tavrilon
