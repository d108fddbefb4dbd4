/*
 * Builds, evaluates and maps ellipses held as a frame plus two radii. The factories turn each
 * failed test into an error value, and the private constructor is reached only after the radii are
 * known to be finite with major >= minor > 0. Evaluation and parameter_of rely on that rule
 * without testing it again, for example when dividing by the minor radius.
 */
#include "curves/ellipse.hpp"

#include <cmath>

#include "curves/curve_support.hpp"

namespace tavrilon {
namespace {

using EE = EllipseConstructionError;

std::expected<Ellipse3D, EE> fail(EE e) noexcept { return std::unexpected(e); }

}  // namespace

std::expected<Ellipse3D, EE> Ellipse3D::make(Point3D center, Vector3D normal, Vector3D x_direction,
                                             double major_radius, double minor_radius) noexcept {
    const auto frame = Frame3D::make(center, normal, x_direction);
    if (!frame) return fail(frame.error() == FrameConstructionError::NonFinite ? EE::NonFinite : EE::NullNormal);
    return from_frame(*frame, major_radius, minor_radius);
}

std::expected<Ellipse3D, EE> Ellipse3D::from_frame(const Frame3D& frame, double major_radius,
                                                   double minor_radius) noexcept {
    // Finiteness goes first because a NaN radius would pass both comparisons below.
    if (!is_finite(major_radius) || !is_finite(minor_radius)) return fail(EE::NonFinite);
    if (minor_radius <= 0.0) return fail(EE::NonPositiveRadius);
    // Also keeps the major radius positive, since the minor one is by now. Equal radii are
    // accepted.
    if (major_radius < minor_radius) return fail(EE::InvertedRadii);
    return Ellipse3D(frame, major_radius, minor_radius);
}

std::expected<Ellipse3D, EE> Ellipse3D::from_center_and_points(Point3D center, Point3D s1, Point3D s2) noexcept {
    constexpr double threshold = 1e-7;
    const Vector3D d1 = s1 - center;
    const double major = magnitude(d1);
    if (major < threshold) return fail(EE::NullAxis);
    // A major axis too long for a double still gets a unit direction, so that
    // the failure is the overflow, reported below.
    Vector3D x = d1 * (1.0 / major);
    if (!is_finite(major) && is_finite(d1)) x = normalized(d1).value_or(x);
    const Vector3D d2 = s2 - center;
    // The minor radius is the distance of s2 from the major axis, so s2 need not lie on the
    // ellipse. With center 0, s1 = (3, 0, 0) and s2 = (1, 2, 0), major is 3, x is (1, 0, 0) and
    // minor is |(0, 2, 0)| = 2.
    const double minor = magnitude(d2 - dot(d2, x) * x);
    if (major < minor || minor < threshold) return fail(EE::InvertedAxis);
    // The normal is taken from x towards d2, which puts s2 on the positive y side.
    const Vector3D n = cross(x, d2);
    if (magnitude(n) < threshold) return fail(EE::InvertedAxis);
    const auto frame = Frame3D::make(center, n, x);
    if (!frame) return fail(frame.error() == FrameConstructionError::NonFinite ? EE::NonFinite : EE::InvertedAxis);
    if (!is_finite(major) || !is_finite(minor)) return fail(EE::NonFinite);
    return Ellipse3D(*frame, major, minor);
}

Point3D Ellipse3D::eval_point(double t) const noexcept {
    double s = 0.0;
    double c = 0.0;
    ::sincos(t, &s, &c);
    return (frame_.origin + (major_ * c) * frame_.x_direction) + (minor_ * s) * frame_.y_direction;
}

std::vector<Point3D> Ellipse3D::eval_points(std::span<const double> ts) const {
    return map_each<Point3D>(ts, [this](double t) { return eval_point(t); });
}

Vector3D Ellipse3D::eval_derivative(double t, std::uint32_t order) const {
    return trig_derivative(t, order, major_, minor_, frame_.x_direction, frame_.y_direction);
}

double Ellipse3D::parameter_of(Point3D p) const noexcept {
    const Vector3D d = p - frame_.origin;
    const double x = dot(d, frame_.x_direction);
    const double y = dot(d, frame_.y_direction);
    // Stretching y by major / minor turns the ellipse into a circle, on which the polar angle is
    // the ellipse parameter. With radii 2 and 1, the point at (1.414, 0.707) becomes (1.414,
    // 1.414), so the parameter is π/4 and not the 0.46 of the raw angle.
    const Vector3D q = x * frame_.x_direction + ((major_ / minor_) * y) * frame_.y_direction;
    const Vector3D z = frame_.z_direction;
    const double zz = squared_magnitude(z);
    double sine = 0.0;
    if (zz > MIN_NORMAL) {
        const double len = std::sqrt(zz);
        sine = dot(Vector3D{z.x / len, z.y / len, z.z / len}, cross(frame_.x_direction, q));
    }
    return wrap_angle(std::atan2(sine, dot(q, frame_.x_direction)));
}

std::expected<Ellipse3D, EE> Ellipse3D::transformed(const Transform& t) const noexcept {
    const auto mapped = t.apply_frame(frame_);
    if (!mapped) return fail(mapped.error() == FrameConstructionError::NonFinite ? EE::NonFinite : EE::NullNormal);
    const double s = mapped->second;
    const double a = s * major_;
    const double b = s * minor_;
    if (!is_finite(a) || !is_finite(b)) return fail(EE::NonFinite);
    // A scaled radius can underflow to zero, so the tests of from_frame are repeated on the
    // products.
    if (b <= 0.0) return fail(EE::NonPositiveRadius);
    if (a < b) return fail(EE::InvertedRadii);
    return Ellipse3D(mapped->first, a, b);
}

}  // namespace tavrilon
