/*
 * Builds, evaluates and inverts a circular cylinder stored as a frame and a radius. The
 * constructors here and transformed all end in checked, so a frame failure is reported before the
 * radius is examined. Evaluation forms local coordinates from the sine and cosine of u, then maps
 * them through the frame; parameters_of runs the same path backwards.
 */
#include "surfaces/analytic/cylinder.hpp"

#include <cmath>

#include "values/angles.hpp"

namespace tavrilon {
namespace {

using CE = CylinderConstructionError;

}  // namespace

std::expected<Cylinder, CE> Cylinder::checked(const Frame3D& frame, double radius) noexcept {
    if (const auto e = check_lengths(CE::NonFinite, CE::NegativeRadius, radius)) return std::unexpected(*e);
    return Cylinder(frame, radius);
}

Point3D cylinder_d0(const Frame3D& frame, double radius, double u, double v) noexcept {
    const auto [s, c] = sin_cos(u);
    return frame_point(frame, radius * c, radius * s, v);
}

std::expected<Cylinder, CE> Cylinder::make(Point3D center, Vector3D axis_direction, double radius) noexcept {
    const auto frame = Frame3D::from_z(center, axis_direction);
    if (!frame) return std::unexpected(frame_failure(frame.error(), CE::NonFinite, CE::NullDirection));
    return checked(*frame, radius);
}

std::expected<Cylinder, CE> Cylinder::from_axis(const Axis3D& axis, double radius) noexcept {
    return make(axis.origin, axis.direction, radius);
}

std::expected<Cylinder, CE> Cylinder::from_frame(const Frame3D& frame, double radius) noexcept {
    return checked(frame, radius);
}

Vector3D Cylinder::eval_derivative(double u, double, std::uint32_t du, std::uint32_t dv) const {
    check_derivative_order(du, dv);
    if (du == 0 && dv == 1) return frame_.z_direction;
    // The v derivative is the constant axis, so mixed and second v orders vanish.
    if (dv != 0) return {};
    const auto [s, c] = sin_cos(u);
    if (du == 1) return frame_vector(frame_, radius_ * -s, radius_ * c);
    // Taken as du == 2, which rests on the order check above.
    return frame_vector(frame_, -radius_ * c, -radius_ * s);
}

SurfaceD1 Cylinder::eval_d1(double u, double v) const noexcept {
    const auto [s, c] = sin_cos(u);
    return {frame_point(frame_, radius_ * c, radius_ * s, v), frame_vector(frame_, radius_ * -s, radius_ * c),
            frame_.z_direction};
}

SurfaceParameters Cylinder::parameters_of(Point3D p) const noexcept {
    const auto [x, y, h] = frame_coordinates(frame_, p);
    // The radius plays no part, so points off the surface work too. Local (0, -2, 5) gives atan2 =
    // -pi/2, wrapped to u = 3pi/2, with v = 5.
    return {wrap_angle(std::atan2(y, x)), h};
}

std::expected<Cylinder, CE> Cylinder::transformed(const Transform& t) const noexcept {
    const auto mapped = t.apply_frame(frame_);
    if (!mapped) return std::unexpected(frame_failure(mapped.error(), CE::NonFinite, CE::NullDirection));
    // Radius 2 under factor 3 becomes 6; checked runs again because a product of finite values can
    // overflow.
    return checked(mapped->first, radius_ * mapped->second);
}

}  // namespace tavrilon
