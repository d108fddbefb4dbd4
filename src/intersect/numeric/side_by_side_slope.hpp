#pragma once
// Pieces of two curves side by side that hold no stationary point of the
// distance between them, although their boxes, legs and the Bernstein bounds
// over the whole pair cannot tell: two curves that drift apart slowly (a
// slightly shifted circle, an ellipse beside a circle) beyond the stretch
// where they lie within confusion of each other. Over the whole pair the
// distance's derivatives change sign at the corners far from the matched
// points; only a thin band about the matched points can hold a stationary
// point, and there the slope of the distance along the curves tells.
//
// Proof. Let e be the first piece's mean leg direction and write every point
// as its abscissa along e plus its part across e; let k0 bound the slope
// |leg across e| / (e·leg) of every leg of both pieces (the second read in
// e's direction, each leg ahead along e). Every tangent of either, a positive
// combination of legs (positive weights), has its across part within k0 per
// unit of abscissa, and so has every chord. At a stationary point (s, t), with
// abscissae a, b and v = x(s) − y(t) square to x′(s),
// (a − b)·(e·x′) = −v⊥·x′⊥, so |a − b| ≤ k0·|v⊥|, and v lies in the hull of
// the P_i − Q_j: |a − b| ≤ k0·across. Pieces whose abscissae lie farther
// apart hold none; otherwise both abscissae lie in the window, the stretch
// the pieces share widened by that band, within their union.
//
// Cut both pieces to the window, or extend them to it beyond their ends as
// the same polynomials, and give each even end weights (a Möbius change of
// parameter): X and Y over [0, 1], each covering its piece's part of the
// window, so that every stationary point of the pair is one of X and Y. Let
// k bound the slopes of their legs, as above. D(u) = X(u) − Y(u) is a convex
// combination of the ratios M_k (bezier_overlap.hpp): let μ bound its
// abscissa |e·D| and d its part across e. With u = s, Y(u) lies at abscissa
// within μ of a, so |v⊥| ≤ |D⊥(u)| + k·|b − e·Y(u)| ≤ d + k·(μ + k·|v⊥|):
// |v⊥| ≤ r = (d + k·μ) / (1 − k²) for k < 1, and |b − e·Y(u)| ≤ k·r + μ. Y
// advances along e by at least β per unit of its parameter (from its
// tangent's numerator), so |t − s| ≤ (k·r + μ) / β = width: every stationary
// point lies within that band of the diagonal. There the slope of the
// distance along both curves at once, read across e (Ψ of band_keeps_sign:
// zero wherever both derivatives of the distance are), is bounded by its
// value and slope along the diagonal and its bend over the pair. One strict
// sign over the band: no stationary point there, none in the pair.
//
// A point at an end of a curve or at a corner is no stationary point; the
// extrema search seeds those apart (corner_minima), as it does for every
// pair it drops.

#include "bspline/span_bezier.hpp"
#include "intersect/numeric/curve_beziers.hpp"

namespace tavrilon {

// Whether the pair of pieces, side by side as above, is proven to hold no
// stationary point of the distance between them. False for pieces whose legs
// do not lie within a cone narrower than a right angle about one direction,
// that are not matched closely enough along it, whose ends lie within
// `confusion` of each other (and the rounding of their coordinates), or that
// the bound cannot settle. Weights must be positive. `band_scale` scales the
// band's proven width (1): below 1 the claim is no longer proven (for tests
// of the bound).
bool side_by_side_monotone(const Bezier& x, const BezierBounds& bx, const Bezier& y, const BezierBounds& by,
                           double confusion, double band_scale = 1.0) noexcept;

}  // namespace tavrilon
