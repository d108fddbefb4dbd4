#include "intersect/closed_form/line_line_2d.hpp"

#include <cmath>

#include "intersect/closed_form/tolerance_floor.hpp"
#include "values/fp.hpp"

namespace tavrilon {

namespace {

double cross(Vector2D a, Vector2D b) { return a.x * b.y - a.y * b.x; }

}  // namespace

LineLine2DIntersection intersect(const Line2D& first, const Line2D& second, const Tolerance& given) {
    const Tolerance tol = floored(given);
    const Point2D o1 = first.origin();
    const Vector2D d1 = first.direction();
    const Point2D o2 = second.origin();
    const Vector2D d2 = second.direction();
    const double c = cross(d1, d2);
    if (std::fabs(c) <= tol.angular) {
        // The first origin against its foot on the second line.
        const Point2D foot = o2 + dot(o1 - o2, d2) * d2;
        if (magnitude_at_any_scale(o1 - foot) <= tol.confusion) return intersection::Coincident{};
        return intersection::Parallel{};
    }
    const Vector2D e = o2 - o1;
    const double s = cross(e, d2) / c;
    const double t = cross(e, d1) / c;
    // A meeting point beyond the double range: parallel as far as doubles tell.
    if (!is_finite(s) || !is_finite(t)) return intersection::Parallel{};
    return intersection::LinesMeetOf<Point2D>{s, first.eval_point(s), t};
}

}  // namespace tavrilon
