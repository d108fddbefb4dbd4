/*
 * Cuts a torus with a plane, a sphere, a cylinder, a cone or another torus wherever the section is
 * made of whole circles, and answers NotAnalytic for positions it cannot express that way. Each
 * solver floors the tolerance, reduces the torus to a TorusAxis, turns away thin ones and checks
 * the alignment before any algebra. The problem then lies in one meridian half-plane, with height
 * z along the axis from the torus centre and radius rho from the axis. Sphere, cone and torus
 * pairs make rho linear in z, solve a quadratic through axial() and turn its roots into latitude
 * circles.
 */
#include "intersect/closed_form/torus_surface.hpp"

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "intersect/closed_form/result_curves.hpp"
#include "intersect/closed_form/size_unit.hpp"
#include "intersect/closed_form/tolerance_floor.hpp"
#include "math/leg.hpp"
#include "math/quadratic_solution.hpp"
#include "math/small_sort.hpp"
#include "values/fp.hpp"

namespace tavrilon {

namespace {

using K = QuadraticSolution::Kind;

// The torus in axial terms: a point at height z and radius rho lies on it when (rho - big)² + z² =
// small². The solvers below substitute into this equation.
struct TorusAxis {
    Point3D centre;
    Vector3D axis;
    double big;
    double small;
};

TorusAxis axis_of(const Torus& t) {
    const Frame3D& f = t.frame();
    return {f.origin, f.z_direction, t.major_radius(), t.minor_radius()};
}

// Must be given a floored tolerance: with confusion at least 0, a torus that passes has big and
// small above 0, so later divisions by big are defined.
bool too_thin(const TorusAxis& t, const Tolerance& tol) { return t.big <= tol.confusion || t.small <= tol.confusion; }

// The latitude ring at height z with radius max(rho, 0); nothing when it lies
// beyond the double range.
std::optional<Circle3D> latitude(const TorusAxis& t, double z, double rho) {
    // Callers let rho fall as low as -confusion, so a ring that has shrunk onto the axis becomes a
    // circle of radius 0 instead of asking for a negative one.
    return result_curve::circle(t.centre + z * t.axis, t.axis, std::max(rho, 0.0));
}

// Results made of circles that a configuration at the edge of the double
// range may fail to give: such a configuration is not analytic here.
template <class Result>
Result one(const std::optional<Circle3D>& c) {
    if (!c) return intersection::NotAnalytic{};
    return intersection::Circle{*c};
}
template <class Result>
Result tangent(const std::optional<Circle3D>& c) {
    if (!c) return intersection::NotAnalytic{};
    return intersection::TangentCircle{*c};
}
template <class Result>
Result two(const std::optional<Circle3D>& a, const std::optional<Circle3D>& b) {
    // One missing circle spoils the pair: reporting the other alone would pass for a genuine
    // single-circle section.
    if (!a || !b) return intersection::NotAnalytic{};
    return intersection::TwoCircles{*a, *b};
}

// A z² + B z + K = 0 with A >= 1: always a quadratic, tangency only algebraic.
// Heights are solved in units of the tube's size (exactly, a power of two),
// so that the tangency band is the confusion at any size.
QuadraticSolution axial(const TorusAxis& t, double a, double b, double k, const Tolerance& tol) {
    // A tube of size 5 has the unit 4, so a·z² + b·z + k is solved as 4a·s² + b·s + k/4 with
    // confusion/4, and the roots are multiplied back by 4.
    return solve_in_units(a, b, k, 0.0, tol.confusion, size_unit(t.small));
}

// Gives the distance of x from the axis and, through `height`, its signed height above the centre;
// removing the axial part this way relies on a unit axis.
double off_axis(Point3D x, const TorusAxis& t, double& height) {
    const Vector3D w = x - t.centre;
    height = dot(t.axis, w);
    return magnitude(w - height * t.axis);
}

// The rings at the roots of an axial quadratic whose radius is rho(z); a ring
// whose radius is below -confusion does not exist.
template <class Result, class Radius>
Result rings_of(const TorusAxis& t, const QuadraticSolution& s, Radius&& rho, const Tolerance& tol) {
    if (s.kind == K::Touching) {
        const double r = rho(s.first);
        if (r < -tol.confusion) return intersection::Empty{};
        return tangent<Result>(latitude(t, s.first, r));
    }
    if (s.kind != K::Two) return intersection::Empty{};
    // A root satisfies |rho - big| <= small up to rounding, so a clearly negative radius can arise
    // only when small exceeds big. Each root is judged alone, which is how two roots may leave one
    // circle.
    const double r1 = rho(s.first);
    const double r2 = rho(s.second);
    const bool keep1 = r1 >= -tol.confusion;
    const bool keep2 = r2 >= -tol.confusion;
    if (keep1 && keep2) return two<Result>(latitude(t, s.first, r1), latitude(t, s.second, r2));
    if (keep1) return one<Result>(latitude(t, s.first, r1));
    if (keep2) return one<Result>(latitude(t, s.second, r2));
    return intersection::Empty{};
}

}  // namespace

TorusPlaneIntersection intersect(const Torus& torus, const Plane& plane, const Tolerance& given) {
    using R = TorusPlaneIntersection;
    const Tolerance tol = floored(given);
    const TorusAxis t = axis_of(torus);
    if (too_thin(t, tol)) return intersection::NotAnalytic{};
    const Frame3D& f = plane.frame();
    const Vector3D n = f.z_direction;
    const Vector3D k = cross(n, t.axis);
    const double k_len = magnitude(k);
    // k_len and cosine are the sine and cosine of the angle between normal and axis: cosine near 0
    // puts the axis in the plane, k_len near 0 makes the plane square to it.
    const double cosine = std::fabs(dot(n, t.axis));
    const double limit = tol.angular_for_extent(t.big + t.small);
    const double h = dot(n, t.centre - f.origin);
    // The plane contains the axis only where the axis is nearer to the plane
    // than to its normal: an angular limit of 45° or more must not take a
    // plane square to the axis for one that contains it (k_len > 0.7 here).
    if (cosine <= limit && cosine <= k_len) {
        // The plane contains the axis: two meridian circles.
        if (std::fabs(h) > tol.confusion) return intersection::NotAnalytic{};
        // k lies in the plane and square to the axis, so the tube centres are big away on either
        // side. k_len cannot be 0 here, being no less than the cosine.
        const Vector3D side = (t.big / k_len) * k;
        return two<R>(result_curve::circle(t.centre + side, n, t.small),
                      result_curve::circle(t.centre - side, n, t.small));
    }
    if (k_len > limit) {
        // Oblique: only the bitangent planes through the centre.
        if (std::fabs(h) > tol.confusion || std::fabs(t.big * k_len - t.small) > tol.confusion) {
            return intersection::NotAnalytic{};
        }
        // The plane touches the tube on both sides when the sine of its tilt is small/big, 0.6 for
        // a torus of 5 and 3. The section is then two crossing circles of radius big, their
        // centres small away from the torus centre.
        const Vector3D side = (t.small / k_len) * k;
        return two<R>(result_curve::circle(t.centre + side, n, t.big), result_curve::circle(t.centre - side, n, t.big));
    }
    const Point3D foot = t.centre - h * n;
    if (std::fabs(h) > t.small + tol.confusion) return intersection::Empty{};
    // A plane resting on the top or bottom of the tube touches it along the circle of radius big;
    // heights beyond the band have already left as Empty.
    if (std::fabs(h) >= t.small - tol.confusion) return tangent<R>(result_curve::circle(foot, n, t.big));
    // w is half the tube's width at height h: with big 10, small 5 and h 3 it is 4, giving radii
    // 14 and 6. With big 2 the inner radius would be -2, and only the outer circle of 6 is kept.
    const double w = leg(t.small, h);
    const auto outer = result_curve::circle(foot, n, t.big + w);
    if (t.big - w >= -tol.confusion) return two<R>(outer, result_curve::circle(foot, n, std::max(t.big - w, 0.0)));
    return one<R>(outer);
}

TorusSphereIntersection intersect(const Torus& torus, const Sphere& sphere, const Tolerance& given) {
    const Tolerance tol = floored(given);
    const TorusAxis t = axis_of(torus);
    if (too_thin(t, tol)) return intersection::NotAnalytic{};
    double e = 0.0;
    // This call also sets e, the height of the sphere's centre, which everything below depends on.
    if (off_axis(sphere.frame().origin, t, e) > tol.confusion) return intersection::NotAnalytic{};
    const double rs = sphere.radius();
    const double big = t.big;
    // Subtracting the tube's equation from rho² + (z - e)² = rs² cancels the squares and leaves
    // rho = (g + 2ez) / (2·big); a, b and k come from putting that back into the sphere's
    // equation. For big 8, small 5, rs 5 and e 0, g is 64, rho is 4 and k is -9, so the rings lie
    // at z = ±3.
    const double g = ((big * big - t.small * t.small) - e * e) + rs * rs;
    auto rho = [&](double z) { return (g + 2.0 * e * z) / (2.0 * big); };
    const double a = (e / big) * (e / big) + 1.0;
    const double b = 2.0 * (e * g / (2.0 * big * big) - e);
    const double k = ((g / (2.0 * big)) * (g / (2.0 * big)) + e * e) - rs * rs;
    return rings_of<TorusSphereIntersection>(t, axial(t, a, b, k, tol), rho, tol);
}

TorusCylinderIntersection intersect(const Torus& torus, const Cylinder& cylinder, const Tolerance& given) {
    using R = TorusCylinderIntersection;
    const Tolerance tol = floored(given);
    const TorusAxis t = axis_of(torus);
    if (too_thin(t, tol)) return intersection::NotAnalytic{};
    const Frame3D& g = cylinder.frame();
    const Vector3D e = g.z_direction;
    // The length of the cross product ignores the sense of the axes, so a cylinder pointing the
    // opposite way passes too.
    if (magnitude(cross(t.axis, e)) > tol.angular_for_extent(t.big + t.small)) return intersection::NotAnalytic{};
    const Vector3D w = t.centre - g.origin;
    if (magnitude(w - dot(e, w) * e) > tol.confusion) return intersection::NotAnalytic{};
    const double rc_ = cylinder.radius();
    // In the meridian the cylinder is the line rho = rc_, at this signed distance from the tube's
    // centre. With big 10, small 5 and rc_ 13 it is 3, and the rings lie at z = ±4, the upper one
    // first.
    const double offset = rc_ - t.big;
    if (std::fabs(offset) > t.small + tol.confusion) return intersection::Empty{};
    if (std::fabs(offset) >= t.small - tol.confusion) {
        return tangent<R>(result_curve::circle(t.centre, t.axis, rc_));
    }
    const double z = leg(t.small, offset);
    return two<R>(latitude(t, z, rc_), latitude(t, -z, rc_));
}

TorusConeIntersection intersect(const Torus& torus, const Cone& cone, const Tolerance& given) {
    const Tolerance tol = floored(given);
    const TorusAxis t = axis_of(torus);
    if (too_thin(t, tol)) return intersection::NotAnalytic{};
    const Point3D apex = cone.apex();
    if (!is_finite(apex)) return intersection::NotAnalytic{};
    const Vector3D d = cone.frame().z_direction;
    const Vector3D w = apex - t.centre;
    // The extent includes the distance to the apex, because a tilt of the cone shifts its surface
    // further the farther the torus is from the apex.
    if (magnitude(cross(t.axis, d)) > tol.angular_for_extent((t.big + magnitude(w)) + t.small)) {
        return intersection::NotAnalytic{};
    }
    const double e = dot(t.axis, w);
    if (magnitude(w - e * t.axis) > tol.confusion) return intersection::NotAnalytic{};
    const double slope = std::fabs(std::tan(cone.semi_angle()));
    const double a = slope * slope + 1.0;
    const double r2 = t.small * t.small;

    std::vector<LatitudeRing> rings;
    bool out_of_range = false;
    // Takes one root on the nappe of radius k·(z - e). A negative radius means the root belongs to
    // the opposite nappe, which offers it itself. A ring at the apex has radius 0 on both nappes,
    // so a circle equal to a kept one is dropped and the first one's tangent flag stands.
    auto offer = [&](double z, double k, bool tangent) {
        const double rho = k * (z - e);
        if (rho < -tol.confusion) return;
        const auto circle = latitude(t, z, rho);
        if (!circle) {
            out_of_range = true;
            return;
        }
        LatitudeRing ring{*circle, tangent};
        for (const LatitudeRing& kept : rings) {
            if (kept.circle == ring.circle) return;
        }
        rings.push_back(ring);
    };
    const double up = t.big + e * slope;
    const double down = t.big - e * slope;
    // Each row is (k·(z - e) - big)² + z² = small² expanded for k = ±slope, without the shared
    // leading a. With slope 1, e 0, big 7 and small 5 the first gives 2z² - 14z + 24 = 0, so z is
    // 3 and 4; the second gives -3 and -4.
    const struct {
        double k, b, c;
    } nappes[2] = {{slope, -2.0 * slope * up, up * up - r2}, {-slope, 2.0 * slope * down, down * down - r2}};
    for (const auto& nappe : nappes) {
        const QuadraticSolution s = axial(t, a, nappe.b, nappe.c, tol);
        if (s.kind == K::Touching) {
            offer(s.first, nappe.k, true);
        } else if (s.kind == K::Two) {
            offer(s.first, nappe.k, false);
            offer(s.second, nappe.k, false);
        }
    }
    if (out_of_range) return intersection::NotAnalytic{};
    if (rings.empty()) return intersection::Empty{};
    // Rings arrive nappe by nappe, so their heights, read back from the circle centres, must be
    // sorted to keep the order that Rings promises.
    small_stable_sort(rings.begin(), rings.end(), [&](const LatitudeRing& x, const LatitudeRing& y) {
        return total_order_less(dot(x.circle.center() - t.centre, t.axis), dot(y.circle.center() - t.centre, t.axis));
    });
    return intersection::Rings{std::move(rings)};
}

TorusTorusIntersection intersect(const Torus& torus, const Torus& other, const Tolerance& given) {
    using R = TorusTorusIntersection;
    const Tolerance tol = floored(given);
    const TorusAxis t = axis_of(torus);
    const TorusAxis o = axis_of(other);
    if (too_thin(t, tol) || too_thin(o, tol)) return intersection::NotAnalytic{};
    if (magnitude(cross(t.axis, o.axis)) > tol.angular_for_extent(o.big + o.small)) return intersection::NotAnalytic{};
    const Vector3D w = o.centre - t.centre;
    const double e = dot(t.axis, w);
    if (magnitude(w - e * t.axis) > tol.confusion) return intersection::NotAnalytic{};
    if (magnitude(w) <= tol.confusion && std::fabs(t.big - o.big) <= tol.confusion &&
        std::fabs(t.small - o.small) <= tol.confusion) {
        return intersection::Coincident{};
    }
    const double r = t.small;
    const double r2 = o.small;
    const double delta_big = o.big - t.big;
    if (std::fabs(delta_big) <= tol.confusion) {
        // Tubes of different thickness around the same circle nest without meeting. Leaving here
        // also keeps e away from 0 for the division below.
        if (std::fabs(e) <= tol.confusion) return intersection::Empty{};
        const double z0 = ((r * r - r2 * r2) + e * e) / (2.0 * e);
        const double q = r * r - z0 * z0;
        // In units of the tube's size, as the heights of axial().
        const double u = size_unit(r);
        // q is a difference of squared lengths, so the confusion has to be multiplied by a length
        // to compare with it. For e 6 and r 5 the unit is 4 and the factor is 61/4 + 4 = 19.25.
        const double band = tol.confusion * ((e * e + r * r) / u + u);
        if (q < -band) return intersection::Empty{};
        if (std::fabs(q) <= band) return tangent<R>(latitude(t, z0, t.big));
        const double root = std::sqrt(q);
        const double outer = t.big + root;
        const double inner = t.big - root;
        const bool keep_outer = outer >= -tol.confusion;
        const bool keep_inner = inner >= -tol.confusion;
        if (keep_outer && keep_inner) return two<R>(latitude(t, z0, outer), latitude(t, z0, inner));
        if (keep_outer) return one<R>(latitude(t, z0, outer));
        if (keep_inner) return one<R>(latitude(t, z0, inner));
        return intersection::Empty{};
    }
    // Subtracting the two tube equations gives rho linear in z; delta_big is beyond the confusion
    // here, so dividing by it is defined. Then rho - big is m + s·z, and (m + s·z)² + z² = r² is
    // the quadratic solved. For big radii 10 and 16, both tubes 5 and e 0, rho is 13, m is 3 and z
    // is ±4.
    const double g = (e * e + (o.big * o.big - t.big * t.big)) + (r * r - r2 * r2);
    auto rho = [&](double z) { return (g - 2.0 * e * z) / (2.0 * delta_big); };
    const double m = g / (2.0 * delta_big) - t.big;
    const double s = -e / delta_big;
    return rings_of<TorusTorusIntersection>(t, axial(t, s * s + 1.0, 2.0 * m * s, m * m - r * r, tol), rho, tol);
}

}  // namespace tavrilon
