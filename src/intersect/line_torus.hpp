#pragma once
// A straight line with a torus: the real roots of a quartic in the line
// parameter, each confirmed on the torus.

#include "curves/line.hpp"
#include "intersect/curve_results.hpp"
#include "surfaces/torus.hpp"
#include "tolerance.hpp"

namespace tavrilon {

LineTorusIntersection intersect(const Line3D& line, const Torus& torus, const Tolerance& tol);

}  // namespace tavrilon
