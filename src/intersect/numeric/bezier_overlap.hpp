#pragma once
// Pairs of Bezier pieces of two curves that run side by side: within the
// confusion distance of each other over the stretch they share (a shifted
// copy, a slightly different ellipse, a perturbed or offset copy of a
// B-spline, two curves that touch along a stretch about a shallow crossing),
// or proven farther apart than it all along although their boxes and chords
// cannot tell.
//
// Both tests read the ratios of the difference of the pieces matched fraction
// for fraction. With both pieces of one degree n (the lower raised),
// a(u) − b(u) over the common Bernstein basis of degree 2n is a convex
// combination of the ratios M_k = Σ c_ij·wa_i·wb_j·(P_i − Q_j) / Σ c_ij·wa_i·wb_j
// over i + j = k (c_ij = C(n, i)·C(n, j)), so no point of one piece lies
// farther from the other's point at the same fraction than the longest M_k.
//
// Pieces that do not start and end together are matched over the stretch
// they share along the first one's mean leg direction e: the one that starts
// later (ends earlier) keeps its start (end), the other is cut where its
// chord reaches it, or, to tell a run, where the piece itself does (Newton's
// method on its abscissa). The cuts only decide how tight the bounds are.
//
// The lower bound: when the legs of both pieces (the second read in the
// direction of the first) lie within an angle α < 90° of e, every chord of
// either piece does too, and for any points a(s), b(t) of the pieces
// b(t) − a(s) = D(u) + C, with D(u) the matched difference at some u and C
// within α of e or of −e (take u the match of s, or the matched end beyond
// which s lies: the other piece then reaches its own end there). So
// |b(t) − a(s)| is at least the distance from −D(u) to that double cone,
// which is at least (n·D)·cos α − |e·D|·sin α for any unit n square to e:
// concave in D, so its least value over the M_k bounds it for every u.

#include <array>
#include <cstddef>

#include "bspline/span_bezier.hpp"
#include "intersect/numeric/curve_beziers.hpp"

namespace tavrilon {

// Whether every point of x lies within `confusion` (and the rounding of the
// pieces' coordinates) of the point of y at the same fraction of its range,
// or of the reversed y. Weights must be positive; pieces above degree 25 (or
// raised beyond it) are never such a pair. The bounds' ends make the test
// cheap for pairs that are not.
bool overlap_within(const Bezier& x, const BezierBounds& bx, const Bezier& y, const BezierBounds& by,
                    double confusion) noexcept;

// The ratios M_k above of two pieces raised to one degree n, y read backwards
// when `reversed`: their count 2n + 1 into `out`, or none for pieces above
// degree 25 (or raised beyond it) or a weight that is not positive.
// Their coordinates are left uninitialised (only the first 2n + 1 are read):
// filling the whole capacity would cost more than the bounds.
struct DifferenceRatios {
    std::array<std::array<double, 3>, 2 * BEZIER_CAPACITY> m;
    Vector3D operator[](std::size_t k) const noexcept { return {m[k][0], m[k][1], m[k][2]}; }
};
std::size_t difference_ratios(const Bezier& x, const Bezier& y, bool reversed, DifferenceRatios& out) noexcept;

// What the matched difference of two pieces proves about them.
enum class SideBySide {
    Unknown,
    // One piece lies whole within `confusion` of the other: the pair is one
    // contact run.
    Within,
    // No point of one lies within `confusion` of any point of the other.
    Apart,
};

// The pieces end to end as overlap_within has them, else matched over the
// stretch they share (see above); Unknown for pieces whose legs do not lie
// within a right angle of one direction, that share no stretch along it, or
// that neither bound settles. Apart is told for pieces side by side only
// with `apart` (else only for boxes apart). Weights must be positive.
SideBySide side_by_side(const Bezier& x, const BezierBounds& bx, const Bezier& y, const BezierBounds& by,
                        double confusion, bool apart) noexcept;

}  // namespace tavrilon
