/*
 * Sorts a pair of lines by the size of their directions' cross product: near-parallel ones are
 * told apart by projecting an origin onto the other line, the rest by the gap between their
 * closest points. Both directions must be unit vectors for these formulas to hold.
 */
#include "intersect/line_line.hpp"

namespace tavrilon {

LineLineIntersection intersect(const Line3D& first, const Line3D& second, const Tolerance& tol) {
    const Point3D p1 = first.origin();
    const Vector3D d1 = first.direction();
    const Point3D p2 = second.origin();
    const Vector3D d2 = second.direction();
    const double m = squared_magnitude(cross(d1, d2));
    // Exactly parallel lines are parallel whatever the tolerance.
    if (tol.angular * tol.angular >= m || m == 0.0) {
        const Point3D foot2 = p2 + dot(p1 - p2, d2) * d2;
        if (!(distance(p1, foot2) > tol.confusion)) return isect::Coincident{};
        const Point3D foot1 = p1 + dot(p2 - p1, d1) * d1;
        return isect::LinesParallel{tol.report_distance(distance(p2, foot1))};
    }
    const double b = dot(p1 - p2, d2);
    const double c = dot(d1, d2);
    const double dd = dot(d1, p1 - p2);
    // The x axis and a line along y through (2, 0, 3) give dd = -2, b = 0, c = 0 and m = 1, so s =
    // 2, t = 0 and the gap is 3: skew.
    const double s = (c * b - dd) / m;
    const double t = (b - c * dd) / m;
    const Point3D q1 = first.eval_point(s);
    const Point3D q2 = second.eval_point(t);
    const double g = distance(q1, q2);
    if (g <= tol.confusion) return isect::LinesMeet{s, q1, t};
    return isect::LinesSkew{s, t, g};
}

}  // namespace tavrilon
