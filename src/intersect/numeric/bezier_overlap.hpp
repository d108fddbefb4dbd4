#pragma once
// Pairs of Bezier pieces of two curves that lie within the confusion distance
// of each other over their whole extent, matched end to end in the same or
// the opposite direction: a shifted copy, a slightly different ellipse, a
// perturbed or offset copy of a B-spline. Such a pair is one contact run,
// whatever its pieces' weights and degrees.
//
// The bound is sound: with both pieces of one degree n (the lower raised),
// a(u) − b(u) over the common Bernstein basis of degree 2n is a convex
// combination of the ratios M_k = Σ c_ij·wa_i·wb_j·(P_i − Q_j) / Σ c_ij·wa_i·wb_j
// over i + j = k (c_ij = C(n, i)·C(n, j)), so no point of one piece lies
// farther from the other's point at the same fraction than the longest M_k.

#include "bspline/span_bezier.hpp"
#include "intersect/numeric/curve_beziers.hpp"

namespace tavrilon {

// Whether every point of x lies within `confusion` (and the rounding of the
// pieces' coordinates) of the point of y at the same fraction of its range,
// or of the reversed y. Weights must be positive; pieces above degree 25 (or
// raised beyond it) are never such a pair. The bounds' ends make the test
// cheap for pairs that are not.
bool overlap_within(const BezierPiece& x, const BezierBounds& bx, const BezierPiece& y, const BezierBounds& by,
                    double confusion) noexcept;

}  // namespace tavrilon
