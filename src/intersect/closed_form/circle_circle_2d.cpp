/*
 * Finds where two circles of one plane meet, from the distance between their centres and the two
 * radii. Coincident, concentric and separate circles return early; the rest are measured from the
 * first centre along the centre line and then sideways.
 */
#include "intersect/closed_form/circle_circle_2d.hpp"

#include <cmath>

#include "intersect/closed_form/circle_pair_unit.hpp"
#include "intersect/closed_form/tolerance_floor.hpp"

namespace tavrilon {

CircleCircle2DIntersection intersect(const Circle2D& first, const Circle2D& second, const Tolerance& given) {
    const Tolerance tol = floored(given);
    const Point2D c1 = first.center();
    double r1 = first.radius();
    double r2 = second.radius();
    double dx = second.center().x - c1.x;
    double dy = second.center().y - c1.y;
    double c = tol.confusion;
    // Lengths in `unit`, which turns them back.
    const double unit = circle_pair_unit(Vector2D{dx, dy}, r1, r2);
    if (unit != 1.0) {
        dx /= unit;
        dy /= unit;
        r1 /= unit;
        r2 /= unit;
        c /= unit;
    }
    const double d = std::sqrt(dx * dx + dy * dy);
    const double m = std::fabs(r1 - r2);
    if (d <= c) {
        if (m <= c) return intersection::Coincident{};
        return intersection::Empty{};
    }
    // Apart by more than confusion, or one inside the other: radii 5 and 2 with d = 2 leave a gap
    // of 1.
    if (d > c + (r1 + r2) || m - c > d) return intersection::Empty{};
    const double k = 1.0 / d;
    const double ux = dx * k;
    const double uy = dy * k;
    // Distance from the first centre to the radical line, along the centre line.
    const double a = (d * d + (r1 * r1 - r2 * r2)) / (d + d);
    // c1 was never scaled, so a returns to full length first. Radii 13 and 15 with d = 14 give a =
    // 5 and h = 12.
    const Point2D base{c1.x + ux * (a * unit), c1.y + uy * (a * unit)};
    if (std::fabs(d - (r1 + r2)) <= c || std::fabs(d - m) <= c) return intersection::Tangent<Point2D>{base};
    const double h2 = r1 * r1 - a * a;
    const double h = std::sqrt(h2 > 0.0 ? h2 : 0.0) * unit;  // a NaN difference counts as 0
    return intersection::Points<Point2D>{Point2D{base.x - uy * h, base.y + ux * h},
                                         Point2D{base.x + uy * h, base.y - ux * h}};
}

}  // namespace tavrilon
