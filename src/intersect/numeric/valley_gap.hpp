#pragma once
// The distance from a point of one curve to the other curve near a given
// parameter: how far apart two curves are at a point of a contact run or a
// valley between two minima, whose course in the parameter plane is rarely
// the straight line between them.

#include <algorithm>

#include "intersect/numeric/curve_evaluator.hpp"
#include "math/stationary_slack.hpp"
#include "values/curve_jet.hpp"
#include "values/fp.hpp"

namespace tavrilon {

// The nearest point of the curve b to a point p found near t: its parameter
// and its distance from p.
struct NearestFoot {
    double t;
    double gap;
};

// min over t in [t_lo, t_hi] (either order) of |p − b(t)|, by a few Newton
// steps on the foot of the perpendicular from `t`, each kept in the range:
// at most the distance at t, with the parameter where it was found.
inline NearestFoot nearest_foot(Point3D p, const CurveEvaluator& b, double t, double t_lo, double t_hi, int steps = 3,
                                bool downhill = false) {
    const double lo = std::min(t_lo, t_hi);
    const double hi = std::max(t_lo, t_hi);
    CurveJet j = b.jet(t);
    NearestFoot best{t, distance(p, j.point)};
    if (!(lo < hi) || !(t >= lo && t <= hi)) return best;
    for (int k = 0; k < steps; ++k) {
        const Vector3D d = j.point - p;
        const double slope = dot(j.first, d);
        const double speed2 = squared_magnitude(j.first);
        const double curvature = speed2 + dot(j.second, d);
        // Where the distance is not convex, Newton stops; `downhill` takes a
        // step down the slope by the gap over the speed instead, from where
        // Newton goes on (beside a point where b stands still its speed
        // grows away from it, and the foot lies beyond where Newton turns).
        if (!(curvature > 0.0) && !(downhill && slope != 0.0)) break;
        const double step = curvature > 0.0 ? slope / curvature
                                            : std::copysign(magnitude(d) / std::sqrt(speed2), slope);
        if (!is_finite(step)) break;
        const double u = std::clamp(t - step, lo, hi);
        if (!(u != t)) break;
        t = u;
        j = b.jet(t);
        const double gap = distance(p, j.point);
        if (gap < best.gap) best = {t, gap};
    }
    return best;
}

// The same from the point of a at s: the gap alone.
inline double valley_gap(const CurveEvaluator& a, const CurveEvaluator& b, double s, double t, double t_lo,
                         double t_hi) {
    return nearest_foot(a.point(s), b, t, t_lo, t_hi).gap;
}

// Newton steps for a foot followed from the one before.
inline constexpr int FOLLOW_STEPS = 8;

// The foot on y, within [t_lo, t_hi] (either order), of the point `to` of a
// curve x that lies dx on from the point of x whose foot is t (`from`: x's
// point and first derivative there): sought from where the valley's course
// carries the foot to first order (the rate at which the foot moves with x's
// point), or from t itself where that lies nearer (past a corner the rate of
// the span before misleads; only a foot that parts from the distance at t
// needs that search). Along a rational curve the foot moves unevenly with
// the parameter, and Newton from t alone can stall far short of it.
inline NearestFoot followed_foot(const CurveJet& from, Point3D to, double dx, const CurveEvaluator& y, double t,
                                 double t_lo, double t_hi) {
    const double lo = std::min(t_lo, t_hi);
    const double hi = std::max(t_lo, t_hi);
    const CurveJet jy = y.jet(t);
    const double gap = distance(from.point, jy.point);
    const double turn = squared_magnitude(jy.first) - dot(jy.second, from.point - jy.point);
    const double rate = turn > 0.0 ? dot(jy.first, from.first) / turn : 0.0;
    const double predicted = std::clamp(t + rate * dx, lo, hi);
    const NearestFoot moved = nearest_foot(to, y, is_finite(predicted) ? predicted : t, lo, hi, FOLLOW_STEPS);
    if (moved.gap <= gap + rounding_of(reach_of(to), gap)) return moved;
    const NearestFoot held = nearest_foot(to, y, t, lo, hi, FOLLOW_STEPS);
    return held.gap < moved.gap ? held : moved;
}

// The feet on each curve found at the last point of a way between two
// results, from which the search at the next point starts too.
struct WayFeet {
    double s;
    double t;
};

// Whether two results are still one contact at (s, t), a point of the
// straight parameter way from (s0, t0) to (s1, t1): the curves' points there
// lie within c of each other, else each curve's point lies within c of the
// other curve near the way (within the parameters between the ends). Both
// ways: a curve crossing both legs of the other's narrow wedge stays near the
// other all the way, but the wedge's tip does not stay near it, and the
// crossings are two. Each foot is sought from the straight way and from the
// foot at the point before (`feet`, updated): where a curve's speed varies
// (standing still at a knot) the valley strays from the straight way, and
// Newton from there need not reach it.
inline bool near_on_way(const CurveEvaluator& a, const CurveEvaluator& b, double s, double t, double s0, double t0,
                        double s1, double t1, double c, WayFeet& feet) {
    const Point3D pa = a.point(s);
    const Point3D pb = b.point(t);
    if (distance(pa, pb) <= c) {
        feet = {s, t};
        return true;
    }
    const auto nearer = [](NearestFoot x, NearestFoot y) { return y.gap < x.gap ? y : x; };
    const NearestFoot on_b = nearer(nearest_foot(pa, b, t, t0, t1, 3, true),
                                    nearest_foot(pa, b, feet.t, t0, t1, FOLLOW_STEPS, true));
    const NearestFoot on_a = nearer(nearest_foot(pb, a, s, s0, s1, 3, true),
                                    nearest_foot(pb, a, feet.s, s0, s1, FOLLOW_STEPS, true));
    feet = {on_a.t, on_b.t};
    return on_b.gap <= c && on_a.gap <= c;
}

}  // namespace tavrilon
