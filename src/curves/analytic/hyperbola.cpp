/*
 * Validates and builds hyperbola branches, evaluates them through cosh and sinh, and finds where
 * the distance from a given point is stationary. make and transformed hand their frame and radii
 * to from_frame, while from_center_and_points derives both from the points and runs its own
 * checks. extrema reduces the distance problem to a quartic; project_point takes its nearest
 * result, and contains turns to that when quicker tests leave the answer open.
 */
#include "curves/analytic/hyperbola.hpp"

#include <cmath>

#include "curves/analytic/conic_proximity.hpp"
#include "curves/analytic/curve_support.hpp"
#include "math/real_roots.hpp"
#include "math/safe_distance.hpp"

namespace tavrilon {
namespace {

using HE = HyperbolaConstructionError;

std::expected<Hyperbola3D, HE> fail(HE e) noexcept { return std::unexpected(e); }

}  // namespace

std::expected<Hyperbola3D, HE> Hyperbola3D::make(Point3D center, Vector3D normal, Vector3D x_direction,
                                                 double major_radius, double minor_radius) noexcept {
    const auto frame = Frame3D::make(center, normal, x_direction);
    // Every frame error other than NonFinite comes back as NullNormal.
    if (!frame) return fail(frame.error() == FrameConstructionError::NonFinite ? HE::NonFinite : HE::NullNormal);
    return from_frame(*frame, major_radius, minor_radius);
}

std::expected<Hyperbola3D, HE> Hyperbola3D::from_frame(const Frame3D& frame, double major_radius,
                                                       double minor_radius) noexcept {
    // Finiteness goes first because NaN <= 0 is false, so a NaN radius would pass the sign test.
    // The radii need no order between them: a < b is valid here.
    if (!is_finite(major_radius) || !is_finite(minor_radius)) return fail(HE::NonFinite);
    if (major_radius <= 0.0 || minor_radius <= 0.0) return fail(HE::NonPositiveRadius);
    return Hyperbola3D(frame, major_radius, minor_radius);
}

std::expected<Hyperbola3D, HE> Hyperbola3D::from_center_and_points(Point3D center, Point3D s1, Point3D s2) noexcept {
    constexpr double threshold = 1e-7;
    const Vector3D d1 = s1 - center;
    const Vector3D d2 = s2 - center;
    const double major = magnitude(d1);
    // NaN compares false with the threshold, so NaN input gets past these tests and is left to the
    // frame and finiteness checks further down.
    if (major < threshold || magnitude(d2) < threshold || distance(s1, s2) < threshold) {
        return fail(HE::ConfusedPoints);
    }
    // A transverse axis too long for a double still gets a unit direction, so
    // that the failure is the overflow, reported below.
    Vector3D x = d1 * (1.0 / major);
    // 1 / infinity is 0, so without this step x and the cross product below would be zero and the
    // result would be CollinearPoints.
    if (!is_finite(major) && is_finite(d1)) x = normalized(d1).value_or(x);
    // Taking away the part of d2 along x leaves its offset from the axis. With center (0,0,0), s1
    // (3,0,0) and s2 (5,4,0), major is 3, the remainder is (0,4,0) and minor is 4; s2 itself need
    // not lie on the curve.
    const double minor = magnitude(d2 - dot(d2, x) * x);
    if (minor < threshold) return fail(HE::CollinearPoints);
    const Vector3D n = cross(x, d2);
    if (magnitude(n) < threshold) return fail(HE::CollinearPoints);
    const auto frame = Frame3D::make(center, n, x);
    if (!frame) return fail(frame.error() == FrameConstructionError::NonFinite ? HE::NonFinite : HE::CollinearPoints);
    if (!is_finite(major) || !is_finite(minor)) return fail(HE::NonFinite);
    return Hyperbola3D(*frame, major, minor);
}

Point3D Hyperbola3D::eval_point(double t) const noexcept {
    return (frame_.origin + (major_ * std::cosh(t)) * frame_.x_direction) +
           (minor_ * std::sinh(t)) * frame_.y_direction;
}

std::vector<Point3D> Hyperbola3D::eval_points(std::span<const double> ts) const {
    return map_each<Point3D>(ts, [this](double t) { return eval_point(t); });
}

Vector3D Hyperbola3D::eval_derivative(double t, std::uint32_t order) const {
    require_derivative_order(order);
    const double ch = std::cosh(t);
    const double sh = std::sinh(t);
    if (order % 2 == 1) return (major_ * sh) * frame_.x_direction + (minor_ * ch) * frame_.y_direction;
    return (major_ * ch) * frame_.x_direction + (minor_ * sh) * frame_.y_direction;
}

std::vector<CurveProjection> Hyperbola3D::extrema(Point3D p, const Tolerance& tol) const {
    if (!is_finite(p)) return {};
    const double a = major_;
    const double b = minor_;
    const double s = a * a + b * b;
    // Positive radii such as 1e-200 have squares that underflow to 0. The quartic would lose its
    // leading coefficient, so the center stands in for the curve.
    if (s == 0.0) return {{0.0, tol.report_distance(safe_distance(p, frame_.origin))}};
    const Vector3D d = p - frame_.origin;
    const double ax = a * dot(d, frame_.x_direction);
    const double by = b * dot(d, frame_.y_direction);
    // g(t) = (C(t) - p)·C'(t); times 4u² with u = e^t it is a quartic in u.
    const auto g = [&](double t) { return s * std::sinh(t) * std::cosh(t) - ax * std::sinh(t) - by * std::cosh(t); };
    const auto dg = [&](double t) { return s * std::cosh(2.0 * t) - ax * std::cosh(t) - by * std::sinh(t); };
    // Coefficients run from the constant up to u⁴. For p at the center ax and by are 0, leaving
    // s·(u⁴ - 1): u = 1 gives t = 0, the vertex, and u = -1 is dropped below.
    const double quartic[] = {-s, 2.0 * (ax - by), 0.0, -2.0 * (ax + by), s};
    std::vector<CurveProjection> found;
    for (const RealRoot& root : real_roots(quartic, stationary_root_tolerance(tol.confusion))) {
        // e^t is positive, so a root at or below zero matches no t; the negated test drops NaN
        // too.
        if (!(root.value > 0.0)) continue;
        const double t = polish_stationary(std::log(root.value), g, dg);
        found.push_back({t, tol.report_distance(safe_distance(p, eval_point(t)))});
    }
    sort_by_distance(found);
    return found;
}

CurveProjection Hyperbola3D::project_point(Point3D p, const Tolerance& tol) const {
    return nearest_or_nan(extrema(p, tol));
}

std::vector<CurveProjection> Hyperbola3D::project_points(std::span<const Point3D> points, const Tolerance& tol) const {
    return map_each<CurveProjection>(points, [&](Point3D p) { return project_point(p, tol); });
}

bool Hyperbola3D::contains(Point3D p, const Tolerance& tol) const {
    const double a = major_;
    const double b = minor_;
    const double a2 = a * a;
    const double b2 = b * b;
    const double smaller = b <= a ? b : a;
    const double tau = tol.confusion;
    // With F = x²/a² - y²/b² - 1, 2/smaller² is the size of its largest second derivative and 2/a
    // its gradient length at the vertex, the least on the branch. For a = 3, b = 4 they are 2/9
    // and 2/3.
    const auto near = conic_proximity(frame_, p, tau, 2.0 / (smaller * smaller), 2.0 / a, [&](double x, double y) {
        // Behind the vertex line: the other branch or between the branches.
        if (x < a - tau) return ImplicitSample{std::numeric_limits<double>::infinity(), 1.0};
        const double gx = 2.0 * x / a2;
        const double gy = -2.0 * y / b2;
        return ImplicitSample{x * x / a2 - y * y / b2 - 1.0, gx * gx + gy * gy};
    });
    if (near) return *near;
    // The curve point with the same y coordinate is at least as far from p as the nearest one, so
    // a hit proves containment. A miss proves nothing, and the full projection decides.
    if (distance(p, eval_point(parameter_of(p))) <= tol.confusion) return true;
    return project_point(p, tol).distance <= tol.confusion;
}

std::expected<Hyperbola3D, HE> Hyperbola3D::transformed(const Transform& t) const noexcept {
    const auto mapped = t.apply_frame(frame_);
    if (!mapped) return fail(mapped.error() == FrameConstructionError::NonFinite ? HE::NonFinite : HE::NullNormal);
    // The second member scales both radii: a factor of 2 turns 3 and 4 into 6 and 8. from_frame
    // checks the products again, since they can overflow or underflow.
    return from_frame(mapped->first, mapped->second * major_, mapped->second * minor_);
}

}  // namespace tavrilon
