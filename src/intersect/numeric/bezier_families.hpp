#pragma once
// Pairs of Bezier pieces whose distance minima can only be one family of
// equal minima: one piece, a circular arc, keeps one distance from the whole
// line of a straight piece (a circle about that line), or from the whole
// circle of another circular arc (circles about one axis), to within
// rounding. Along the other piece the distance from a point of the first
// then turns only at the point's nearest and farthest points on that line or
// circle, and the nearest ones all lie at that one distance: every minimum
// inside the pair is a member of one family, so the pair need not be halved
// to find them.
//
// The bounds are sound: a rational piece's squared distance from an axis is
// a convex combination of the ratios of the Bernstein coefficients of its
// numerator and of its weight squared, and its height along the axis one of
// its control points' heights.

#include "bspline/span_bezier.hpp"
#include "values/bounding_box_3d.hpp"

namespace tavrilon {

// Whether the minima of the distance inside the pair can only be one family
// of equal minima (as above), in either order of the pieces. Pieces of degree
// above 5, or with weights that are not positive, are never such a pair.
bool one_distance_pair(const Bezier& a, const Bezier& b) noexcept;

// Whether every point of a piece, a circular arc, lies at one distance from
// p, to within rounding (p on its axis): each is a minimum of the distance
// from p if one is.
bool keeps_distance_from(const Bezier& piece, Point3D p) noexcept;

// Whether a piece, a circular arc within the box `arc_box`, lies on the far
// side of its circle's centre o from every point q of `other`: (p − o)·(q − o)
// below zero, clear of rounding, for p in the box. The squared distance from
// such a q along the arc, r² + |q − o|² − 2(p − o)·(q − o), then has the
// second derivative 2(p − o)·(q − o) in the angle: it is concave there, with
// no minimum inside the arc (only at its ends).
bool beyond_centre(const Bezier& arc, const BoundingBox3D& arc_box, const BoundingBox3D& other) noexcept;

}  // namespace tavrilon
