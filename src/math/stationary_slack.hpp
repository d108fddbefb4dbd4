#pragma once
// How far from stationary a point of two curves may be and still pass the
// first-order test of a minimum: the foot of the perpendicular within a small
// fraction of the distance, or within what doubles resolve of the points and
// their difference.

#include <algorithm>
#include <cmath>
#include <limits>

#include "values/point.hpp"
#include "values/resolution.hpp"

namespace tavrilon {

inline constexpr double STATIONARY = 1e-6;

// The largest magnitude of a point's coordinates.
inline double reach_of(Point3D p) noexcept { return std::max({std::abs(p.x), std::abs(p.y), std::abs(p.z)}); }

// What doubles resolve of points with coordinates up to `reach` in magnitude
// and of their difference, of length d.
inline double rounding_of(double reach, double d) noexcept { return ulps(ROUNDING_ULPS, reach + d); }

// The slack of the first-order test of a minimum at distance d between points
// with coordinates up to `reach`: a small fraction of the distance, or what
// doubles resolve there (or `floor`, what the search that found the point
// resolves of it), never beyond confusion (a coarse confusion is no licence
// to call a slope stationary).
inline double first_order_margin(double confusion, double reach, double d, double floor = 0.0) noexcept {
    return std::min(confusion, std::max(STATIONARY * d, std::max(rounding_of(reach, d), floor)));
}

// The slacks of the one-sided tests at a point (one_sided_minimum.hpp), as
// lengths per unit speed: a slope that falls by no more than `margin` passes
// as no fall (first_order_margin); one that rises by more than `resolution`
// (what doubles and the search resolve of it, never beyond confusion)
// rises, and one in between is flat, for the second order to decide.
//
// Along a flat valley (where the distance's Hessian is not clearly positive)
// the margin's licence does not hold: it is for a minimiser stopping short of
// an isolated minimum, and nothing stops it short along a valley, where the
// slope does not change with the point either (no floor): a slope beyond
// `valley` there falls (what doubles resolve, or none where the curves lie
// within confusion of each other: a contact's point along it is known only
// that far).
struct SlopeSlack {
    double margin;
    double resolution;
    double valley = std::numeric_limits<double>::infinity();
};

inline SlopeSlack slope_slack(double confusion, double reach, double d, double floor = 0.0) noexcept {
    const double rounding = rounding_of(reach, d);
    return {first_order_margin(confusion, reach, d, floor), std::min(confusion, std::max(rounding, floor)),
            d > confusion ? std::min(confusion, rounding) : std::numeric_limits<double>::infinity()};
}

// The same slack both ways: a slope within it is flat.
inline SlopeSlack even_slack(double slack) noexcept { return {slack, slack}; }

}  // namespace tavrilon
