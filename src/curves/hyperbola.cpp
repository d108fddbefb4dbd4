/*
 * Builds, evaluates and maps one branch of a hyperbola, held as a frame and two positive radii.
 * The direct factory and the transform both end in from_frame, which tests the radii; the
 * three-point factory makes its own tests and reports degenerate input in terms of the points.
 * Evaluation then uses the stored values unchecked.
 */
#include "curves/hyperbola.hpp"

#include "curves/curve_support.hpp"

namespace tavrilon {
namespace {

using HE = HyperbolaConstructionError;

std::expected<Hyperbola3D, HE> fail(HE e) noexcept { return std::unexpected(e); }

}  // namespace

std::expected<Hyperbola3D, HE> Hyperbola3D::make(Point3D center, Vector3D normal, Vector3D x_direction,
                                                 double major_radius, double minor_radius) noexcept {
    const auto frame = Frame3D::make(center, normal, x_direction);
    if (!frame) return fail(frame.error() == FrameConstructionError::NonFinite ? HE::NonFinite : HE::NullNormal);
    return from_frame(*frame, major_radius, minor_radius);
}

std::expected<Hyperbola3D, HE> Hyperbola3D::from_frame(const Frame3D& frame, double major_radius,
                                                       double minor_radius) noexcept {
    if (!is_finite(major_radius) || !is_finite(minor_radius)) return fail(HE::NonFinite);
    // Unlike an ellipse, either radius may be the larger, so only the signs matter.
    if (major_radius <= 0.0 || minor_radius <= 0.0) return fail(HE::NonPositiveRadius);
    return Hyperbola3D(frame, major_radius, minor_radius);
}

std::expected<Hyperbola3D, HE> Hyperbola3D::from_center_and_points(Point3D center, Point3D s1, Point3D s2) noexcept {
    constexpr double threshold = 1e-7;
    const Vector3D d1 = s1 - center;
    const Vector3D d2 = s2 - center;
    const double major = magnitude(d1);
    // Coinciding s1 and s2 would also fail the collinearity test below; testing here reports them
    // as confused points instead.
    if (major < threshold || magnitude(d2) < threshold || distance(s1, s2) < threshold) {
        return fail(HE::ConfusedPoints);
    }
    // A transverse axis too long for a double still gets a unit direction, so
    // that the failure is the overflow, reported below.
    Vector3D x = d1 * (1.0 / major);
    if (!is_finite(major) && is_finite(d1)) x = normalized(d1).value_or(x);
    // The distance of s2 from the transverse axis. With center 0, s1 = (2, 0, 0) and s2 = (5, 3,
    // 0), major is 2 and minor is 3; s2 itself need not lie on the curve.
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
    // cosh is at least 1, so only the branch on the positive x side is reached, with its vertex at
    // t = 0.
    return (frame_.origin + (major_ * std::cosh(t)) * frame_.x_direction) + (minor_ * std::sinh(t)) * frame_.y_direction;
}

std::vector<Point3D> Hyperbola3D::eval_points(std::span<const double> ts) const {
    return map_each<Point3D>(ts, [this](double t) { return eval_point(t); });
}

Vector3D Hyperbola3D::eval_derivative(double t, std::uint32_t order) const {
    require_derivative_order(order);
    const double ch = std::cosh(t);
    const double sh = std::sinh(t);
    // Differentiating swaps cosh and sinh without a sign change, so only the parity of the order
    // counts. With radii 2 and 1 at t = 0, odd orders give (0, 1) and even orders (2, 0) in the
    // frame.
    if (order % 2 == 1) return (major_ * sh) * frame_.x_direction + (minor_ * ch) * frame_.y_direction;
    return (major_ * ch) * frame_.x_direction + (minor_ * sh) * frame_.y_direction;
}

std::expected<Hyperbola3D, HE> Hyperbola3D::transformed(const Transform& t) const noexcept {
    const auto mapped = t.apply_frame(frame_);
    if (!mapped) return fail(mapped.error() == FrameConstructionError::NonFinite ? HE::NonFinite : HE::NullNormal);
    // from_frame tests the scaled radii again, as a product may overflow or underflow to zero.
    return from_frame(mapped->first, mapped->second * major_, mapped->second * minor_);
}

}  // namespace tavrilon
