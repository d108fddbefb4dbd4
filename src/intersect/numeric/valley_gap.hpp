#pragma once
// The distance from a point of one curve to the other curve near a given
// parameter: how far apart two curves are at a point of a contact run or a
// valley between two minima, whose course in the parameter plane is rarely
// the straight line between them.

#include <algorithm>

#include "intersect/numeric/curve_evaluator.hpp"

namespace tavrilon {

// The nearest point of the curve b to a point p found near t: its parameter
// and its distance from p.
struct ValleyFoot {
    double t;
    double gap;
};

// min over t in [t_lo, t_hi] (either order) of |p − b(t)|, by a few Newton
// steps on the foot of the perpendicular from `t`, each kept in the range:
// at most the distance at t, with the parameter where it was found.
inline ValleyFoot valley_foot(Point3D p, const CurveEvaluator& b, double t, double t_lo, double t_hi, int steps = 3) {
    const double lo = std::min(t_lo, t_hi);
    const double hi = std::max(t_lo, t_hi);
    CurveJet j = b.jet(t);
    ValleyFoot best{t, distance(p, j.point)};
    if (!(lo < hi) || !(t >= lo && t <= hi)) return best;
    for (int k = 0; k < steps; ++k) {
        const Vector3D d = j.point - p;
        const double slope = dot(j.first, d);
        const double curvature = squared_magnitude(j.first) + dot(j.second, d);
        if (!(curvature > 0.0)) break;
        const double u = std::clamp(t - slope / curvature, lo, hi);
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
    return valley_foot(a.point(s), b, t, t_lo, t_hi).gap;
}

// Whether two results are still one contact at (s, t), a point of the
// straight parameter way from (s0, t0) to (s1, t1): the curves' points there
// lie within c of each other, else each curve's point lies within c of the
// other curve near the way (within the parameters between the ends). Both
// ways: a curve crossing both legs of the other's narrow wedge stays near the
// other all the way, but the wedge's tip does not stay near it, and the
// crossings are two.
inline bool near_on_way(const CurveEvaluator& a, const CurveEvaluator& b, double s, double t, double s0, double t0,
                        double s1, double t1, double c) {
    if (distance(a.point(s), b.point(t)) <= c) return true;
    return valley_gap(a, b, s, t, t0, t1) <= c && valley_gap(b, a, t, s, s0, s1) <= c;
}

}  // namespace tavrilon
