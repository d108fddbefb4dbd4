#include "intersect/closed_form/coaxial_quadrics.hpp"

#include <algorithm>
#include <cmath>
#include <optional>

#include "intersect/closed_form/result_curves.hpp"
#include "intersect/closed_form/tolerance_floor.hpp"
#include "math/leg.hpp"

namespace tavrilon {

namespace {

// Distance of x from the axis through a along the unit d.
double axis_distance(Point3D x, Point3D a, Vector3D d) {
    const Vector3D w = x - a;
    return magnitude(w - dot(d, w) * d);
}

// The ring at axial position s on the axis through a along d.
std::optional<Circle3D> ring(Point3D a, Vector3D d, double s, double radius) {
    return result_curve::circle(a + s * d, d, radius);
}

// Where two circles of radii r1 and r2, centred `gap` apart on a line, touch
// or come nearest without crossing: half way between their points on that
// line, as a position from the first centre towards the second, so that it
// lies within half their separation of both. Nothing unless they come within
// `confusion` of each other there (externally, or one inside the other).
std::optional<double> touching_position(double gap, double r1, double r2, double confusion) {
    const double outside = std::fabs(gap - (r1 + r2));
    const double inside = std::fabs(gap - std::fabs(r1 - r2));
    if (outside <= inside) {
        if (outside <= confusion) return 0.5 * (r1 + (gap - r2));
    } else if (inside <= confusion) {
        // The smaller circle touches the larger on its side away from the
        // larger one's centre.
        return r1 >= r2 ? 0.5 * (r1 + (gap + r2)) : 0.5 * (gap - (r1 + r2));
    }
    return std::nullopt;
}

}  // namespace

CylinderCylinderIntersection intersect(const Cylinder& cylinder, const Cylinder& other, const Tolerance& given) {
    const Tolerance tol = floored(given);
    const Frame3D& f1 = cylinder.frame();
    const Frame3D& f2 = other.frame();
    const Vector3D e1 = f1.z_direction;
    const double r1 = cylinder.radius();
    const double r2 = other.radius();
    if (magnitude(cross(e1, f2.z_direction)) > tol.angular) return intersection::NotAnalytic{};
    const Vector3D w = f2.origin - f1.origin;
    const Vector3D p = w - dot(e1, w) * e1;
    const double gap = magnitude(p);
    if (gap <= tol.confusion) {
        if (std::fabs(r1 - r2) <= tol.confusion) return intersection::Coincident{};
        return intersection::Empty{};
    }
    if (gap > r1 + r2 + tol.confusion || gap < std::fabs(r1 - r2) - tol.confusion) return intersection::Empty{};
    const Vector3D u = (1.0 / gap) * p;
    if (const std::optional<double> at = touching_position(gap, r1, r2, tol.confusion)) {
        if (const auto l = result_curve::line(f1.origin + *at * u, e1)) return intersection::TangentLine{*l};
        return intersection::NotAnalytic{};
    }
    const double a = (gap * gap + r1 * r1 - r2 * r2) / (2.0 * gap);
    const Point3D foot = f1.origin + a * u;
    const Vector3D side = std::sqrt(std::max(r1 * r1 - a * a, 0.0)) * cross(e1, u);
    const auto first = result_curve::line(foot + side, e1);
    const auto second = result_curve::line(foot - side, e1);
    if (first && second) return intersection::TwoLines{*first, *second};
    return intersection::NotAnalytic{};
}

ConeConeIntersection intersect(const Cone& cone, const Cone& other, const Tolerance& given) {
    const Tolerance tol = floored(given);
    const Vector3D d1 = cone.frame().z_direction;
    const Point3D v1 = cone.apex();
    const Point3D v2 = other.apex();
    if (!is_finite(v1) || !is_finite(v2)) return intersection::NotAnalytic{};
    if (magnitude(cross(d1, other.frame().z_direction)) > tol.angular) return intersection::NotAnalytic{};
    const Vector3D w = v2 - v1;
    const double h = dot(d1, w);
    if (magnitude(w - h * d1) > tol.confusion) return intersection::NotAnalytic{};
    const double a1 = std::fabs(cone.semi_angle());
    const double a2 = std::fabs(other.semi_angle());
    const bool same_opening = std::fabs(a1 - a2) <= tol.angular;
    if (std::fabs(h) <= tol.confusion) {
        if (same_opening) return intersection::Coincident{};
        return intersection::ApexPoint{v1};
    }
    const double t1 = std::tan(a1);
    const double t2 = std::tan(a2);
    const double s1 = h * t2 / (t1 + t2);
    const auto ring1 = ring(v1, d1, s1, std::fabs(s1) * t1);
    if (same_opening) {
        if (ring1) return intersection::Circle{*ring1};
        return intersection::NotAnalytic{};
    }
    const double s2 = h * t2 / (t2 - t1);
    const auto ring2 = ring(v1, d1, s2, std::fabs(s2) * t1);
    if (!ring1 || !ring2) return intersection::NotAnalytic{};
    if (s2 < s1) return intersection::TwoCircles{*ring2, *ring1};
    return intersection::TwoCircles{*ring1, *ring2};
}

ConeCylinderIntersection intersect(const Cone& cone, const Cylinder& cylinder, const Tolerance& given) {
    const Tolerance tol = floored(given);
    const Vector3D d = cone.frame().z_direction;
    const Point3D v = cone.apex();
    if (!is_finite(v)) return intersection::NotAnalytic{};
    const Frame3D& g = cylinder.frame();
    if (magnitude(cross(d, g.z_direction)) > tol.angular) return intersection::NotAnalytic{};
    if (axis_distance(g.origin, v, d) > tol.confusion) return intersection::NotAnalytic{};
    const double r = cylinder.radius();
    if (r <= tol.confusion) return intersection::ApexPoint{v};
    const double s = r / std::fabs(std::tan(cone.semi_angle()));
    const auto lower = ring(v, d, -s, r);
    const auto upper = ring(v, d, s, r);
    if (lower && upper) return intersection::TwoCircles{*lower, *upper};
    return intersection::NotAnalytic{};
}

SphereCylinderIntersection intersect(const Sphere& sphere, const Cylinder& cylinder, const Tolerance& given) {
    const Tolerance tol = floored(given);
    const Point3D c = sphere.frame().origin;
    const double big = sphere.radius();
    const Frame3D& g = cylinder.frame();
    const Vector3D e = g.z_direction;
    const double r = cylinder.radius();
    if (axis_distance(c, g.origin, e) > tol.confusion) return intersection::NotAnalytic{};
    if (r > big + tol.confusion) return intersection::Empty{};
    if (r >= big - tol.confusion) {
        if (const auto circle = result_curve::circle(c, e, r)) return intersection::Circle{*circle};
        return intersection::NotAnalytic{};
    }
    const double z = leg(big, r);
    const auto first = ring(c, e, z, r);
    const auto second = ring(c, e, -z, r);
    if (first && second) return intersection::TwoCircles{*first, *second};
    return intersection::NotAnalytic{};
}

SphereConeIntersection intersect(const Sphere& sphere, const Cone& cone, const Tolerance& given) {
    const Tolerance tol = floored(given);
    const Point3D c = sphere.frame().origin;
    const double big = sphere.radius();
    const Vector3D d = cone.frame().z_direction;
    const Point3D v = cone.apex();
    if (!is_finite(v)) return intersection::NotAnalytic{};
    const Vector3D w = c - v;
    const double h = dot(d, w);
    const double off_axis = magnitude(w - h * d);
    if (off_axis > tol.confusion) return intersection::NotAnalytic{};
    const double alpha = cone.semi_angle();
    const double cos_a = std::cos(alpha);
    const double k = cos_a * cos_a;
    const double tan_a = std::fabs(std::tan(alpha));
    const double disc = big * big - (1.0 - k) * (h * h);
    const double mid = h * k;
    // The ring of feet of the perpendiculars from the centre to the
    // generators: the sphere touches the cone along it when every point of it
    // lies within confusion of the sphere (the centre standing up to
    // confusion off the axis brings one side nearer and the other farther).
    const double radius = std::fabs(mid) * tan_a;
    const double nearest = std::hypot(mid - h, std::fabs(radius - off_axis));
    const double farthest = std::hypot(mid - h, radius + off_axis);
    if (std::fabs(nearest - big) <= tol.confusion && std::fabs(farthest - big) <= tol.confusion) {
        if (const auto r = ring(v, d, mid, radius)) return intersection::TangentCircle{*r};
        return intersection::NotAnalytic{};
    }
    if (!(disc > 0.0)) return intersection::Empty{};
    const double half = std::fabs(cos_a) * std::sqrt(disc);
    const auto first = ring(v, d, mid + half, std::fabs(mid + half) * tan_a);
    const auto second = ring(v, d, mid - half, std::fabs(mid - half) * tan_a);
    if (first && second) return intersection::TwoCircles{*first, *second};
    return intersection::NotAnalytic{};
}

SphereSphereIntersection intersect(const Sphere& sphere, const Sphere& other, const Tolerance& given) {
    const Tolerance tol = floored(given);
    const Point3D c1 = sphere.frame().origin;
    const Point3D c2 = other.frame().origin;
    const double r1 = sphere.radius();
    const double r2 = other.radius();
    const Vector3D w = c2 - c1;
    const double gap = magnitude_without_overflow(w);
    if (gap <= tol.confusion) {
        if (std::fabs(r1 - r2) > tol.confusion) return intersection::Empty{};
        return intersection::Coincident{};
    }
    const Vector3D u = w * (1.0 / gap);
    if (const std::optional<double> at = touching_position(gap, r1, r2, tol.confusion)) {
        return intersection::TangentPoint{c1 + *at * u};
    }
    double a = (gap * gap + r1 * r1 - r2 * r2) / (2.0 * gap);
    double q = r1 * r1 - a * a;
    int k = 0;  // q and the radius in units of 2^k
    if (!is_finite(a) || !is_finite(q)) {
        // Squares beyond the double range: the same formulas in units of a
        // power of two near the largest length, which scale exactly.
        k = std::ilogb(std::max({gap, r1, r2}));
        const double sg = std::ldexp(gap, -k);
        const double s1 = std::ldexp(r1, -k);
        const double s2 = std::ldexp(r2, -k);
        const double as = (sg * sg + s1 * s1 - s2 * s2) / (2.0 * sg);
        a = std::ldexp(as, k);
        q = s1 * s1 - as * as;
    }
    // Apart by more than confusion: they cross in a circle or miss.
    const Point3D centre = c1 + a * u;
    if (!(q > 0.0)) return intersection::Empty{};
    if (const auto circle = result_curve::circle(centre, u, std::ldexp(std::sqrt(q), k)))
        return intersection::Circle{*circle};
    return intersection::TangentPoint{centre};
}

}  // namespace tavrilon
