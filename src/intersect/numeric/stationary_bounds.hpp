#pragma once
// Where the distance between two Bezier pieces can be stationary. Over the
// pieces' own parameters x, y in [0, 1], two polynomials G1 and G2 vanish
// together at every stationary point of ½|a(x) − b(y)|² (they are positive
// multiples of its partial derivatives: G1 of (a − b)·a′, G2 of (b − a)·b′).
// Both are kept as Bernstein coefficients of one bidegree, so that every fixed
// combination of them is bounded by its coefficients over the pair, and they
// converge to the functions as the pieces are halved.
//
// A straight piece against a curved one is counted first along the curved
// one (the turns of its distance from the line, by Descartes' rule for the
// Bernstein basis). A pair holds no stationary point when some combination
// keeps one strict sign: G1, G2, and the rows of the inverse of their mean
// Jacobian over the pair (which follow a valley where G1 and G2 nearly
// agree). It holds at most
// one when the Jacobian of that preconditioned pair is a P-matrix over the
// whole pair, bounded by its coefficients (Gale–Nikaido: the map is then one
// to one on the rectangle).

#include <array>
#include <cstddef>
#include <span>

#include "intersect/numeric/curve_beziers.hpp"

namespace tavrilon {

// The highest piece degree the bounds take; pairs of higher degree are left
// to the caller's other tests.
inline constexpr std::size_t STATIONARY_DEGREE = 5;

enum class StationaryCount {
    None,       // no stationary point in the pair
    AtMostOne,  // at most one
    Several,    // a straight piece against a curved one: at most one at each of
                // several simple turns of the curved one's distance from the
                // line, which halving parts
    Unknown,    // the bounds cannot tell
};

// What the bounds say about a pair of pieces (both of degree at most
// STATIONARY_DEGREE with positive weights and finite points, else Unknown).
StationaryCount stationary_count(const Bezier& a, const Bezier& b) noexcept;

// The Bernstein coefficients, of degree 2p − 1, of the numerator
// E = N′·w − N·w′ of the quotient rule over p for a piece of degree p (1 to
// STATIONARY_DEGREE, positive weights), so that its derivative is p·E/w²,
// written with the Cartesian points (it does not grow with their distance
// from the origin): their count, none for another piece.
std::size_t tangent_numerator(const Bezier& p, std::span<Vector3D, 2 * STATIONARY_DEGREE> out) noexcept;

// Whether the distance, squared and halved, is convex along each of the two
// parameters separately over the whole pair (polynomial pieces up to cubics;
// false for any other pair): then for each point of one piece the nearest
// point of the other is unique, and a descent from one start meets the
// pair's minimum. Bounded by Bernstein coefficients as above.
bool convex_along_each(const Bezier& a, const Bezier& b) noexcept;

// Whether the distance, squared, is strictly concave along the first
// piece's parameter, and along the second's, over the whole pair (polynomial
// pieces up to cubics; neither for any other pair). Along a parameter over
// which it is concave the distance has no local minimum inside the pair, nor
// on a side of it across which the curve runs on smoothly: only where that
// parameter is an end of its curve or a corner. Bounded by Bernstein
// coefficients as above, less their rounding.
struct Concavity {
    bool along_first = false;
    bool along_second = false;
};
Concavity concave_along(const Bezier& a, const Bezier& b) noexcept;

}  // namespace tavrilon
