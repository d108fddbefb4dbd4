#pragma once
// Which curve × surface hits are one contact, decided in one place for every
// search. Two neighbouring hits (ascending by curve parameter; across the seam
// of a closed curve too) are one contact when their parameters agree within
// `parametric`, when both lie on one stretch the search proved to lie within
// confusion of the surface, or when the curve stays within confusion of the
// surface at probes all the way between them. Hits are probed when nearer
// than the geometric mean r of confusion and the curve's size; beyond r the
// curve stays within confusion of the surface only by bending back towards
// it, so farther hits are probed only when both meet the surface at a sine
// below 16·confusion / r, or when a proven stretch joins them.
//
// A contact is reported once: where it holds a stretch along which the
// distance stays level (equal within rounding: the curve lies on the surface
// or runs beside it), at its lowest member (the first in curve order after a
// break, for a closed curve) whose distance equals the least, so not at one
// just past the surface's edge; otherwise at its hit nearest the surface.

#include <limits>
#include <vector>

#include "curves/curve_arg.hpp"
#include "intersect/numeric/curve_evaluator.hpp"
#include "intersect/numeric/curve_surface.hpp"
#include "intersect/numeric/param_domain.hpp"
#include "surfaces/surface.hpp"
#include "values/tolerance.hpp"

namespace tavrilon {

// A stretch of the curve proven to lie within confusion of the surface: its
// parameters, the feet of its ends, whether the distance stays level along
// it, and a point of it nearer the surface than its ends where the search
// saw one (t_in NaN where not), with its foot.
struct LyingStretch {
    double t_lo = 0.0;
    double t_hi = 0.0;
    double u_lo = 0.0;
    double v_lo = 0.0;
    double u_hi = 0.0;
    double v_hi = 0.0;
    bool level = false;
    double t_in = std::numeric_limits<double>::quiet_NaN();
    double u_in = 0.0;
    double v_in = 0.0;
};

// What a search found: hits, and stretches proven to lie on the surface; with
// the unit it measured lengths in (length_unit) and the curve's size in it.
struct FoundContacts {
    std::vector<CurveSurfaceHit> hits;
    std::vector<LyingStretch> stretches;
    double unit = 1.0;
    double diagonal = 0.0;
};

// The power of two the searches measure lengths in: 1 while `largest` (the
// largest length they meet) lies where its fourth power stays a normal
// double, otherwise one near it, which divides every length exactly, so that
// squares and products neither overflow nor sink below the normal range.
double length_unit(double largest) noexcept;

// The distance between two points, measured in the unit: neither its square
// overflows for huge coordinates nor vanishes for tiny ones.
inline double distance_in_unit(Point3D p, Point3D q, double unit) noexcept { return magnitude(unit * (p - q)) / unit; }

// How far a hit's point lies from the surface's point at its parameters, in
// the unit's measure.
template <class S>
double hit_gap(const S& surface, const CurveSurfaceHit& h, double unit) {
    return distance_in_unit(h.point, surface.eval_point(h.u, h.v), unit);
}

// How far the surface is from p where its projection puts the foot (q).
template <class S>
double off_surface(const S& surface, Point3D p, const Tolerance& tol, double unit, SurfaceProjection& q) {
    q = surface.project_point(p, tol);
    return distance_in_unit(p, surface.eval_point(q.u, q.v), unit);
}

// The sine of the angle between the curve and the surface at a hit.
double hit_sine(const CurveEvaluator& curve, const Surface& surface, const CurveSurfaceHit& h);

// A closed curve's parameter reduced into its period [start, start + period):
// one just below the start wraps onto the period's end by rounding, and is
// the start.
double in_period(const ParamDomain& domain, double t) noexcept;

// One hit per contact, ascending by curve parameter (a closed curve's inside
// its period), lengths compared in the unit the search measured them in.
std::vector<CurveSurfaceHit> one_per_contact(const CurveArg& curve, const Surface& surface, FoundContacts found,
                                             const Tolerance& tol);

}  // namespace tavrilon
