/*
 * Sorts two lines by m, the squared sine of their angle. Nearly parallel lines are judged by the
 * distance from one origin to its foot on the other line, the rest by the gap between their
 * closest points, which tells meeting from skew.
 */
#include "intersect/closed_form/line_line.hpp"

#include "intersect/closed_form/tolerance_floor.hpp"

namespace tavrilon {

LineLineIntersection intersect(const Line3D& first, const Line3D& second, const Tolerance& given) {
    const Tolerance tol = floored(given);
    const Point3D p1 = first.origin();
    const Vector3D d1 = first.direction();
    const Point3D p2 = second.origin();
    const Vector3D d2 = second.direction();
    const double m = squared_magnitude(cross(d1, d2));
    if (tol.angular * tol.angular >= m) {
        const Point3D foot2 = p2 + dot(p1 - p2, d2) * d2;
        if (!(magnitude_at_any_scale(foot2 - p1) > tol.confusion)) return intersection::Coincident{};
        const Point3D foot1 = p1 + dot(p2 - p1, d1) * d1;
        return intersection::LinesParallel{tol.report_distance(magnitude_at_any_scale(foot1 - p2))};
    }
    const double b = dot(p1 - p2, d2);
    const double c = dot(d1, d2);
    const double dd = dot(d1, p1 - p2);
    // For the x axis and a line from (3, -2, 4) along (0, 1, 0), b = 2, c = 0, dd = -3 and m = 1
    // give s = 3, t = 2 and a gap of 4.
    const double s = (c * b - dd) / m;
    const double t = (b - c * dd) / m;
    // Closest points beyond the double range: parallel as far as doubles tell.
    if (!is_finite(s) || !is_finite(t)) {
        const Point3D foot1 = p1 + dot(p2 - p1, d1) * d1;
        return intersection::LinesParallel{tol.report_distance(magnitude_at_any_scale(foot1 - p2))};
    }
    const Point3D q1 = first.eval_point(s);
    const Point3D q2 = second.eval_point(t);
    const double g = magnitude_at_any_scale(q2 - q1);
    if (g <= tol.confusion) return intersection::LinesMeet{s, q1, t};
    return intersection::LinesSkew{s, t, g};
}

}  // namespace tavrilon
