/*
 * Finds a point of the meeting curve between two traced points by solving in the plane that halves
 * their chord, and gives nothing when the result strays or turns too far for one smooth step.
 */
#include "intersect/marching/walk_points.hpp"

#include "intersect/marching/surface_meet.hpp"
#include "values/fp.hpp"

namespace tavrilon {

std::optional<TracedPoint> halfway(const WalkPair& pair, const TracedPoint& p, const TracedPoint& q,
                                   const std::optional<NearStart>& near, const std::optional<ParamQuad>& start) {
    const Vector3D chord = q.point - p.point;
    const double len = magnitude(chord);
    // Negated so that a NaN length is refused too; without a length the plane across the chord has
    // no normal.
    if (!(len > 0.0)) return std::nullopt;
    const Vector3D along = chord * (1.0 / len);
    const Point3D mid = p.point + chord * 0.5;
    const StepPlane across{mid, along};
    std::optional<MeetingPoint> x;
    const double meeting = pair.limits.meeting(min_ignoring_nan(p.crossing, q.crossing));
    if (near) {
        x = meet_near(pair.a, pair.b, near->guess, near->da, near->db, across, meeting);
    } else if (start) {
        x = meet_at(pair.a, pair.b, *start, across, meeting);
    } else {
        ParamQuad guess{};
        // The plain mean needs both ends on the same turn of a periodic parameter: with period 1,
        // 0.9 and 0.1 give 0.5, half a turn from the seam.
        for (std::size_t k = 0; k < 4; ++k) guess[k] = 0.5 * (p.at[k] + q.at[k]);
        x = meet_at(pair.a, pair.b, guess, across, meeting);
    }
    if (!x) return std::nullopt;
    const Point3D m = x->a.point;
    // Halfway along a smooth step the curve runs about along the chord:
    // it turns off it by no more than the ends do.
    const std::optional<CurveDirection> t = curve_direction(x->a, x->b, pair.limits.angular);
    if (!t) return std::nullopt;
    if (distance(m, mid) > bulge_allowance(p, q) + pair.limits.same_curve_at(t->crossing)) return std::nullopt;
    const Vector3D tm = dot(t->tangent, along) < 0.0 ? -t->tangent : t->tangent;
    // Ends 0.1 and 0.2 off the chord allow 0.3 plus FIRST_TURN, which alone remains when both run
    // along it.
    if (angle_to(tm, along) > angle_to(p.tangent, along) + angle_to(q.tangent, along) + FIRST_TURN) {
        return std::nullopt;
    }
    return traced_point(m, x->b.point, x->at, tm, *t, false, false);
}

}  // namespace tavrilon
