/*
 * Builds, evaluates and inverts a sphere stored as a frame and a radius. Construction and
 * transformed finish in checked, which rejects a bad radius after the frame is settled. Points are
 * computed here, while derivatives are delegated to sphere_derivative.
 */
#include "surfaces/analytic/sphere.hpp"

#include <cmath>

#include "values/angles.hpp"

namespace tavrilon {
namespace {

using SE = SphereConstructionError;

}  // namespace

std::expected<Sphere, SE> Sphere::checked(const Frame3D& frame, double radius) noexcept {
    if (const auto e = check_lengths(SE::NonFinite, SE::NegativeRadius, radius)) return std::unexpected(*e);
    return Sphere(frame, radius);
}

std::expected<Sphere, SE> Sphere::make(Point3D center, double radius) noexcept {
    // The axes are fixed unit vectors, so only the centre can make the frame fail.
    const auto frame = Frame3D::make(center, {0.0, 0.0, 1.0}, {1.0, 0.0, 0.0});
    if (!frame) return std::unexpected(frame_failure(frame.error(), SE::NonFinite, SE::NullDirection));
    return checked(*frame, radius);
}

std::expected<Sphere, SE> Sphere::from_frame(const Frame3D& frame, double radius) noexcept {
    return checked(frame, radius);
}

Point3D Sphere::eval_point(double u, double v) const noexcept {
    const auto [su, cu] = sin_cos(u);
    const auto [sv, cv] = sin_cos(v);
    const double rc = radius_ * cv;
    return frame_point(frame_, rc * cu, rc * su, radius_ * sv);
}

Vector3D Sphere::eval_derivative(double u, double v, std::uint32_t du, std::uint32_t dv) const {
    // Checked first because sphere_derivative answers an unsupported order with a silent zero
    // vector.
    check_derivative_order(du, dv);
    return sphere_derivative(frame_, du, dv, radius_, u, v);
}

SurfaceParameters Sphere::parameters_of(Point3D p) const noexcept {
    const auto [x, y, h] = frame_coordinates(frame_, p);
    const double planar = std::hypot(x, y);
    // The negated comparison also catches NaN and, at radius 0, a point on the axis, so the
    // division below never sees a zero planar.
    if (!(planar > 1e-9 * radius_)) return {0.0, h >= 0.0 ? HALF_PI : -HALF_PI};
    // With planar positive, atan suffices for the latitude: h = planar gives pi/4.
    return {wrap_angle(std::atan2(y, x)), std::atan(h / planar)};
}

std::expected<Sphere, SE> Sphere::transformed(const Transform& t) const noexcept {
    const auto mapped = t.apply_frame(frame_);
    if (!mapped) return std::unexpected(frame_failure(mapped.error(), SE::NonFinite, SE::NullDirection));
    return checked(mapped->first, radius_ * mapped->second);
}

}  // namespace tavrilon
