#pragma once
// The distance from a point of one curve to the other curve near a given
// parameter: how far apart two curves are at a point of a contact run or a
// valley between two minima, whose course in the parameter plane is rarely
// the straight line between them.

#include <algorithm>
#include <cstdint>

#include "intersect/numeric/curve_evaluator.hpp"
#include "math/newton_min_1d.hpp"

namespace tavrilon {

// min over t in [t_lo, t_hi] (either order) of |a(s) − b(t)|, by a few Newton
// steps from `t`: at most the distance at (s, t).
inline double valley_gap(const CurveEvaluator& a, const CurveEvaluator& b, double s, double t, double t_lo,
                         double t_hi) {
    constexpr std::uint32_t STEPS = 8;
    constexpr double STEP_TOLERANCE = 1e-14;
    const Point3D p = a.point(s);
    const double at_start = distance(p, b.point(t));
    const double lo = std::min(t_lo, t_hi);
    const double hi = std::max(t_lo, t_hi);
    if (!(lo < hi) || !(t >= lo && t <= hi)) return at_start;
    const auto objective = [&](double u) {
        const CurveJet j = b.jet(u);
        const Vector3D d = j.point - p;
        return Jet1D{0.5 * squared_magnitude(d), dot(j.first, d), squared_magnitude(j.first) + dot(j.second, d)};
    };
    const double u = newton_min_1d(objective, t, Bounds1D{lo, hi}, STEPS, STEP_TOLERANCE);
    return std::min(at_start, distance(p, b.point(u)));
}

}  // namespace tavrilon
