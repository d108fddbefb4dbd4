/*
 * Solves line with plane, line with line and circle with circle in closed form. Each solver first
 * passes the given tolerance through floored, then settles the degenerate cases, and only then
 * divides to find the crossing. The outcome is returned as a Kind whose word names the case and
 * whose payload, if there is one, holds parameters and points.
 */
#include "intersect/own_solvers.hpp"

#include <cmath>

#include "intersect/tolerance_floor.hpp"

namespace tavrilon::py {

LinePlaneResult solve(const Line3D& line, const Plane& plane, const Tolerance& given) {
    const Tolerance tol = floored(given);
    const Point3D p = line.origin();
    const Vector3D d = line.direction();
    const Point3D o = plane.frame().origin;
    const Vector3D n = plane.normal();
    const double den = (n.x * d.x + n.y * d.y) + n.z * d.z;
    // The line origin's offset from the plane along the normal. For the plane z = 0, a line from
    // (0, 0, 5) along (0, 0, -1) has num = 5 and den = -1, so t = 5.
    const double num = ((p.x - o.x) * n.x + (p.y - o.y) * n.y) + (p.z - o.z) * n.z;
    if (std::fabs(den) <= tol.angular) {
        if (std::fabs(num) <= tol.confusion) return Kind<"coincident">{};
        return Kind<"parallel">{};
    }
    const double t = (-num) / den;
    // A crossing beyond the double range: parallel as far as doubles tell.
    if (!std::isfinite(t)) return Kind<"parallel">{};
    return Kind<"point", std::tuple<double, Point3D>>{{t, Point3D{p.x + d.x * t, p.y + d.y * t, p.z + d.z * t}}};
}

Line2DPairResult solve(const Line2D& first, const Line2D& second, const Tolerance& given) {
    const Tolerance tol = floored(given);
    const double x1 = first.origin().x, y1 = first.origin().y;
    const double p1 = first.direction().x, q1 = first.direction().y;
    const double x2 = second.origin().x, y2 = second.origin().y;
    const double p2 = second.direction().x, q2 = second.direction().y;
    // The cross product of the directions, near zero when they are parallel; it is the divisor for
    // both parameters below.
    const double cross = p1 * q2 - q1 * p2;
    if (std::fabs(cross) <= tol.angular) {
        // The distance from the first origin to its foot on the second line.
        const double w = (y1 - y2) * q2 + (x1 - x2) * p2;
        const double dy = y1 - (w * q2 + y2);
        const double dx = x1 - (p2 * w + x2);
        if (std::sqrt(dy * dy + dx * dx) <= tol.confusion) return Kind<"coincident">{};
        return Kind<"parallel">{};
    }
    // Cramer's rule for the two parameters. A line from (0, 0) along (1, 0) and one from (3, -2)
    // along (0, 1) give cross = 1, s = 3, t = 2 and the point (3, 0).
    const double s = ((x2 - x1) * q2 - (y2 - y1) * p2) / cross;
    const double t = ((x2 - x1) * q1 - (y2 - y1) * p1) / cross;
    if (!std::isfinite(s) || !std::isfinite(t)) return Kind<"parallel">{};
    return Kind<"point", std::tuple<double, Point2D, double>>{{s, Point2D{x1 + s * p1, y1 + s * q1}, t}};
}

Circle2DPairResult solve(const Circle2D& first, const Circle2D& second, const Tolerance& given) {
    const Tolerance tol = floored(given);
    double c = tol.confusion;
    const double x1 = first.center().x, y1 = first.center().y;
    const double x2 = second.center().x, y2 = second.center().y;
    double r1 = first.radius(), r2 = second.radius();
    double dx = x2 - x1;
    double dy = y2 - y1;
    // Where a square overflows, lengths are taken in units of a power of two
    // near the largest, which scale exactly; `unit` turns them back.
    double unit = 1.0;
    // The negated comparison also catches a NaN square. An infinite centre offset is left
    // unscaled.
    if (!(dx * dx + dy * dy < INFINITY && r1 * r1 < INFINITY && r2 * r2 < INFINITY) && std::isfinite(dx) &&
        std::isfinite(dy)) {
        unit = std::ldexp(1.0, std::ilogb(std::fmax(std::fmax(std::fabs(dx), std::fabs(dy)), std::fmax(r1, r2))));
        dx /= unit;
        dy /= unit;
        r1 /= unit;
        r2 /= unit;
        // The tolerance is a length too, so it must shrink with the others for the comparisons
        // below to hold.
        c /= unit;
    }
    const double d = std::sqrt(dx * dx + dy * dy);
    const double m = std::fabs(r1 - r2);
    // Nearly equal centres are settled before the division by d; there only the radii decide.
    if (d <= c) {
        if (m <= c) return Kind<"coincident">{};
        return Kind<"empty">{};
    }
    // Empty when the circles lie too far apart, or when one lies inside the other without reaching
    // it.
    if (d > c + (r1 + r2) || m - c > d) return Kind<"empty">{};
    const double k = 1.0 / d;
    const double ux = dx * k;
    const double uy = dy * k;
    // Distance from the first centre to the radical line, along the centre line.
    const double a = (d * d + (r1 * r1 - r2 * r2)) / (d + d);
    const Point2D base{x1 + ux * (a * unit), y1 + uy * (a * unit)};
    // Touching from outside when d equals the sum of the radii, from inside when it equals their
    // difference. In both cases base is the touching point.
    if (std::fabs(d - (r1 + r2)) <= c || std::fabs(d - m) <= c) return Kind<"tangent", Point2D>{base};
    const double h2 = r1 * r1 - a * a;
    const double h = std::sqrt(h2 > 0.0 ? h2 : 0.0) * unit;  // a NaN difference counts as 0
    return Kind<"points", std::tuple<Point2D, Point2D>>{
        {Point2D{base.x - uy * h, base.y + ux * h}, Point2D{base.x + uy * h, base.y - ux * h}}};
}

}  // namespace tavrilon::py
