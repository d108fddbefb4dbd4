/*
 * Weighs the sine of the line's angle to the plane first; a nearly parallel line is then
 * classified by its origin's distance, any other by dividing for the crossing.
 */
#include "intersect/closed_form/line_plane.hpp"

#include <cmath>

#include "intersect/closed_form/tolerance_floor.hpp"
#include "values/fp.hpp"

namespace tavrilon {

LinePlaneIntersection intersect(const Line3D& line, const Plane& plane, const Tolerance& given) {
    const Tolerance tol = floored(given);
    const Vector3D n = plane.normal();
    const double den = dot(n, line.direction());
    const double num = dot(line.origin() - plane.frame().origin, n);
    if (std::fabs(den) <= tol.angular) {
        if (std::fabs(num) <= tol.confusion) return intersection::Coincident{};
        return intersection::Parallel{};
    }
    // An origin 6 above the plane with den = -0.6 gives t = 10.
    const double t = (-num) / den;
    // A crossing beyond the double range: parallel as far as doubles tell.
    if (!is_finite(t)) return intersection::Parallel{};
    return intersection::Crossing<LinePoint<Point3D>>{{t, line.eval_point(t)}};
}

}  // namespace tavrilon
