#include "intersect/closed_form/plane_surface.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <utility>
#include <variant>

#include "intersect/closed_form/result_curves.hpp"
#include "intersect/closed_form/tolerance_floor.hpp"
#include "math/leg.hpp"
#include "values/angles.hpp"
#include "values/platform.hpp"

namespace tavrilon {

namespace {

Vector3D divided(Vector3D v, double s) noexcept { return {v.x / s, v.y / s, v.z / s}; }

// v / |v| exactly as normalized() divides a finite vector whose squared
// length `sq` lies strictly between MIN_NORMAL and infinity. A squared length
// of exactly 1 divides by 1, which leaves v as it is; taking that case without
// a branch keeps the square root inline on the path of every call.
Vector3D unit_of(Vector3D v, double sq) noexcept {
    const double len = sq == 1.0 ? 1.0 : std::sqrt(sq);
    return {v.x / len, v.y / len, v.z / len};
}

// Whether every coordinate of a, b and c is finite: x - x is 0 for a finite x
// and NaN for an infinite or NaN one, and a NaN carries through the sum. One
// test instead of nine.
bool all_finite(Point3D a, Vector3D b, Vector3D c) noexcept {
    const double sum = ((a.x - a.x) + (a.y - a.y) + (a.z - a.z)) + ((b.x - b.x) + (b.y - b.y) + (b.z - b.z)) +
                       ((c.x - c.x) + (c.y - c.y) + (c.z - c.z));
    return sum == 0.0;
}

bool ordinary_square(double sq) noexcept { return sq > MIN_NORMAL && sq < std::numeric_limits<double>::infinity(); }

// Frame3D::make(origin, z, hint) on its ordinary path, to the bit: finite
// input, no length out of range. Nothing where make() would take another
// branch; the caller then asks make() itself.
std::optional<Frame3D> ordinary_frame(Point3D origin, Vector3D z, Vector3D hint) noexcept {
    if (!all_finite(origin, z, hint)) return std::nullopt;
    const double zz = squared_magnitude(z);
    const double hh = squared_magnitude(hint);
    if (!ordinary_square(zz) || !ordinary_square(hh)) return std::nullopt;
    const Vector3D zu = unit_of(z, zz);
    const Vector3D w = cross(cross(zu, unit_of(hint, hh)), zu);
    const double ww = squared_magnitude(w);
    if (!ordinary_square(ww)) return std::nullopt;
    const Vector3D xu = unit_of(w, ww);
    return Frame3D{origin, xu, cross(zu, xu), zu};
}

}  // namespace

PlanePlaneIntersection intersect(const Plane& plane, const Plane& other, const Tolerance& given) {
    const Tolerance tol = floored(given);
    const Frame3D& f = plane.frame();
    const Frame3D& g = other.frame();
    const Vector3D n = f.z_direction;
    const Vector3D m = g.z_direction;
    const Point3D p = f.origin;
    const Point3D q = g.origin;
    const Vector3D k = cross(n, m);
    if (magnitude(k) > tol.angular) {
        // The line's point where the coordinate of k's largest component is 0.
        const double np = dot(n, p - Point3D{});
        const double mq = dot(m, q - Point3D{});
        const double ax = std::fabs(k.x);
        const double ay = std::fabs(k.y);
        const double az = std::fabs(k.z);
        Point3D origin;
        if (ax >= ay && ax >= az) {
            origin = {0.0, (np * m.z - n.z * mq) / k.x, (n.y * mq - m.y * np) / k.x};
        } else if (ay >= az) {
            const double det = n.x * m.z - m.x * n.z;
            origin = {(np * m.z - n.z * mq) / det, 0.0, (n.x * mq - m.x * np) / det};
        } else {
            origin = {(np * m.y - n.y * mq) / k.z, (n.x * mq - m.x * np) / k.z, 0.0};
        }
        if (const auto l = result_curve::line(origin, k)) return intersection::Line{*l};
    }
    const Vector3D w = p - q;
    const Point3D foot = (q + dot(w, g.x_direction) * g.x_direction) + dot(w, g.y_direction) * g.y_direction;
    if (distance(p, foot) > tol.confusion) return intersection::Parallel{};
    return intersection::Coincident{};
}

PlaneSphereIntersection intersect(const Plane& plane, const Sphere& sphere, const Tolerance& given) {
    const Tolerance tol = floored(given);
    const Frame3D& f = plane.frame();
    const Vector3D n = f.z_direction;
    const Point3D c = sphere.frame().origin;
    const double r = sphere.radius();
    const double h = dot(n, c - f.origin);
    const Point3D foot = c - h * n;
    if (std::fabs(h) > r + tol.confusion) return intersection::Empty{};
    if (std::fabs(h) < r - tol.confusion) {
        if (const auto circle = result_curve::circle(foot, n, leg(r, h))) return intersection::Circle{*circle};
    }
    return intersection::TangentPoint{foot};
}

namespace {

// The two exact cases of a plane and a cylinder are functions of values, not
// lambdas capturing by reference: a capture takes the addresses of the
// caller's locals, which then live in memory on its ellipse path too, and
// reloading them there cost as much as the ellipse itself. They stay out of
// line for the same reason.

// A plane square to the axis of a cylinder cuts a circle about the point where
// the axis meets the plane.
TAVRILON_NOINLINE PlaneCylinderIntersection square_section(Vector3D n, Vector3D d, Point3D t, Point3D o, double c,
                                                           double r) {
    const Point3D centre = t + (dot(n, o - t) / c) * d;
    if (const auto circle = result_curve::circle(centre, n, r)) return intersection::Circle{*circle};
    return intersection::Empty{};  // the axis meets the plane beyond the double range
}

// A plane parallel to the axis (s > 0 wherever this is reached): two lines,
// one tangent line or nothing, by the distance h of the axis from the plane.
TAVRILON_NOINLINE PlaneCylinderIntersection parallel_section(Vector3D d, Vector3D nxd, Point3D foot, double s, double h,
                                                             double r, double confusion) {
    if (std::fabs(h) > r + confusion) return intersection::Empty{};
    if (std::fabs(h) < r - confusion) {
        const Vector3D side = (leg(r, h) / s) * nxd;
        const auto first = result_curve::line(foot + side, d);
        const auto second = result_curve::line(foot - side, d);
        if (first && second) return intersection::TwoLines{*first, *second};
    }
    if (const auto l = result_curve::line(foot, d)) return intersection::TangentLine{*l};
    return intersection::Empty{};
}

// An oblique plane whose ellipse ordinary_frame() could not build, or which
// came out out of range. Kept out of line: inlined, its cases took registers
// and stack from the ordinary ellipse, which is nearly every call.
TAVRILON_NOINLINE PlaneCylinderIntersection oblique_section(Vector3D n, Vector3D d, Vector3D nxd, Vector3D e, Point3D t,
                                                            Point3D o, Point3D centre, Point3D foot, double s, double c,
                                                            double h, double r, double cosine, double confusion) {
    // When ordinary_frame() built the frame, make() builds the same one and
    // the ellipse fails again; otherwise make() takes the branches it left.
    if (const auto ellipse = result_curve::ellipse(centre, n, e, r / cosine, r)) return intersection::Ellipse{*ellipse};
    // A cylinder of radius 0 is its axis: the plane meets it in one point.
    if (r == 0.0) {
        if (const auto point = result_curve::circle(centre, n, 0.0)) return intersection::Circle{*point};
    }
    // An ellipse beyond the double range (too long, or its axes lost to
    // rounding) is, within it, the section of the nearer exact case.
    return s <= std::fabs(c) ? square_section(n, d, t, o, c, r) : parallel_section(d, nxd, foot, s, h, r, confusion);
}

}  // namespace

PlaneCylinderIntersection intersect(const Plane& plane, const Cylinder& cylinder, const Tolerance& given) {
    const Tolerance tol = floored(given);
    const Frame3D& f = plane.frame();
    const Frame3D& g = cylinder.frame();
    const Vector3D n = f.z_direction;
    const Vector3D d = g.z_direction;
    const Point3D t = g.origin;
    const double r = cylinder.radius();
    const Vector3D nxd = cross(n, d);
    const double s = magnitude(nxd);
    const double c = dot(n, d);
    const double h = dot(n, t - f.origin);
    const Point3D foot = t - h * n;
    // A plane square to the axis cuts a circle; it is taken only where the
    // axis is nearer to the normal than to the plane, so that an angular
    // tolerance of 45° or more cannot make a plane parallel to the axis
    // square to it.
    if (s <= tol.angular && s <= std::fabs(c)) return square_section(n, d, t, f.origin, c, r);
    if (std::fabs(c) <= tol.angular) return parallel_section(d, nxd, foot, s, h, r, tol.confusion);
    const Vector3D e = divided(d - c * n, s);
    const Point3D centre = foot + (-h * s / c) * e;
    // Rounding in unit vectors can push |n·d| just above 1.
    const double cosine = std::min(std::fabs(c), 1.0);
    if (const auto frame = ordinary_frame(centre, n, e)) {
        if (auto ellipse = Ellipse3D::from_frame(*frame, r / cosine, r)) {
            return PlaneCylinderIntersection{std::in_place_type<intersection::Ellipse>,
                                             intersection::Ellipse{*ellipse}};
        }
    }
    return oblique_section(n, d, nxd, e, t, f.origin, centre, foot, s, c, h, r, cosine, tol.confusion);
}

namespace {

// The sections of a double cone by a plane that misses its apex.
PlaneConeIntersection cone_conic(Vector3D n, Vector3D d, Point3D apex, double alpha, double delta, double c, double s,
                                 double theta, double beta, const Tolerance& tol) {
    const double tan_a = std::tan(alpha);
    const double cos_a = std::cos(alpha);
    const Vector3D e1 = divided(d - c * n, s);
    const Point3D foot = apex + delta * n;
    const double A = c * c - (tan_a * tan_a) * (s * s);
    const double L = -2.0 * delta * c * s / (cos_a * cos_a);
    const double N = (delta * delta) * (s * s - (tan_a * tan_a) * (c * c));
    const double x0 = -L / (2.0 * A);
    // M equals δ²·tan²α / A exactly; that form stands in when the expanded one
    // lost its sign or value to cancellation near the parabola band.
    const double m_expanded = (L * L) / (4.0 * A) - N;
    const double m_direct = (delta * delta) * (tan_a * tan_a) / A;
    const Point3D centre = foot + x0 * e1;
    if (theta < beta - tol.angular) {
        for (const double M : {m_expanded, m_direct}) {
            const double mp = std::max(M, 0.0);
            const double along = std::sqrt(mp / A);
            const double across = std::sqrt(mp);
            const auto ellipse = along >= across ? result_curve::ellipse(centre, n, e1, along, across)
                                                 : result_curve::ellipse(centre, n, cross(n, e1), across, along);
            if (ellipse) return intersection::Ellipse{*ellipse};
        }
        return intersection::NotAnalytic{};
    }
    if (std::fabs(theta - beta) > tol.angular) {
        for (const double M : {m_expanded, m_direct}) {
            const double mm = std::min(M, 0.0);
            const double major = std::sqrt(std::max(mm / A, 0.0));
            const double minor = std::sqrt(-mm);
            const auto first = result_curve::hyperbola(centre, n, e1, major, minor);
            const auto second = result_curve::hyperbola(centre, n, -e1, major, minor);
            if (first && second) return intersection::Hyperbola{*first, *second};
        }
        return intersection::NotAnalytic{};
    }
    const Point3D vertex = foot + (-N / L) * e1;
    const auto parabola = result_curve::parabola(vertex, n, L < 0.0 ? e1 : -e1, std::fabs(L) / 4.0);
    if (parabola) return intersection::Parabola{*parabola};
    return intersection::NotAnalytic{};
}

}  // namespace

PlaneConeIntersection intersect(const Plane& plane, const Cone& cone, const Tolerance& given) {
    const Tolerance tol = floored(given);
    const Frame3D& f = plane.frame();
    const Frame3D& g = cone.frame();
    const Vector3D n = f.z_direction;
    const Vector3D d = g.z_direction;
    const double alpha = cone.semi_angle();
    const double abs_alpha = std::fabs(alpha);
    const Point3D apex = cone.apex();
    if (!is_finite(apex)) return intersection::NotAnalytic{};
    const double c = dot(n, d);
    const double s = magnitude(cross(n, d));
    const double theta = std::atan2(s, std::fabs(c));
    const double beta = HALF_PI - abs_alpha;
    const double delta = dot(n, f.origin - apex);

    if (std::fabs(delta) <= tol.confusion) {
        if (theta < beta - tol.angular) return intersection::ApexPoint{apex};
        const Vector3D u = divided(n - c * d, s);
        // A plane normal to the axis of a cone flat within the angular
        // tolerance leaves no direction in the plane to follow.
        if (!is_finite(u) || is_zero(u)) return intersection::ApexPoint{apex};
        const double cos_a = std::cos(alpha);
        const double sin_a = std::sin(abs_alpha);
        if (theta <= beta + tol.angular) {
            const double sigma = std::signbit(c) ? -1.0 : 1.0;
            if (const auto l = result_curve::line(apex, cos_a * d - (sigma * sin_a) * u))
                return intersection::TangentLine{*l};
            return intersection::NotAnalytic{};
        }
        const double cos_phi = std::clamp(-c * cos_a / (s * sin_a), -1.0, 1.0);
        const double phi = std::acos(cos_phi);
        const Vector3D w = cross(d, u);
        const double sp = std::sin(phi);
        const auto g1 = result_curve::line(apex, cos_a * d + sin_a * (cos_phi * u + sp * w));
        const auto g2 = result_curve::line(apex, cos_a * d + sin_a * (cos_phi * u - sp * w));
        if (g1 && g2) return intersection::TwoLines{*g1, *g2};
        return intersection::NotAnalytic{};
    }
    if (s <= tol.angular) {
        const double j = delta / c;
        if (const auto circle = result_curve::circle(apex + j * d, n, std::fabs(j) * std::tan(abs_alpha))) {
            return intersection::Circle{*circle};
        }
        return intersection::NotAnalytic{};
    }
    return cone_conic(n, d, apex, alpha, delta, c, s, theta, beta, tol);
}

}  // namespace tavrilon
