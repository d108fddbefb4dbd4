/*
 * Builds cones from their parameters, evaluates points and derivatives on them, and maps them
 * through transforms. Construction ends in checked, except from two points and radii, which does
 * equivalent tests itself. The evaluators share the signed radius k = R + v sin a, which is
 * negative beyond the apex, and their formulas must stay in step.
 */
#include "surfaces/analytic/cone.hpp"

#include <cmath>

namespace tavrilon {
namespace {

using CE = ConeConstructionError;

}  // namespace

std::expected<Cone, CE> Cone::checked(const Frame3D& frame, double semi_angle, double ref_radius) noexcept {
    // Finiteness goes first because a NaN radius compares false with 0 and would slip past the
    // sign test.
    if (!is_finite(semi_angle) || !is_finite(ref_radius)) return std::unexpected(CE::NonFinite);
    if (!semi_angle_in_range(semi_angle)) return std::unexpected(CE::AngleOutOfRange);
    if (ref_radius < 0.0) return std::unexpected(CE::NegativeRadius);
    return Cone(frame, semi_angle, ref_radius);
}

std::expected<Cone, CE> Cone::make(Point3D center, Vector3D axis_direction, double semi_angle,
                                   double ref_radius) noexcept {
    const auto frame = Frame3D::from_z(center, axis_direction);
    if (!frame) return std::unexpected(frame_failure(frame.error(), CE::NonFinite, CE::NullDirection));
    return checked(*frame, semi_angle, ref_radius);
}

std::expected<Cone, CE> Cone::from_frame(const Frame3D& frame, double semi_angle, double ref_radius) noexcept {
    return checked(frame, semi_angle, ref_radius);
}

std::expected<Cone, CE> Cone::from_two_points_and_radii(Point3D p1, Point3D p2, double r1, double r2) noexcept {
    if (!is_finite(p1) || !is_finite(p2) || !is_finite(r1) || !is_finite(r2)) return std::unexpected(CE::NonFinite);
    const Vector3D axis = p2 - p1;
    // Points about 1e154 or more apart still get their finite distance.
    const double m = magnitude_without_overflow(axis);
    if (m < 1e-7) return std::unexpected(CE::ConfusedPoints);
    if (r1 < 0.0 || r2 < 0.0) return std::unexpected(CE::NegativeRadius);
    // Radii 1 and 3 at distance 2 give atan(1), or 45°. A smaller r2 makes the angle negative and
    // the cone narrows towards p2.
    const double a = std::atan((r2 - r1) / m);
    // Equal radii give an angle of 0 and stop here. These are the limits of semi_angle_in_range,
    // so the constructor can be called directly below.
    if (std::fabs(a) < 1e-12 || HALF_PI - std::fabs(a) < 1e-12) return std::unexpected(CE::DegenerateAngle);
    const Vector3D z = axis * (1.0 / m);
    // x from a component swap of z: the smallest component (ties: x, then y)
    // becomes 0 and the other two are exchanged with one sign flipped.
    const double zx = std::fabs(z.x);
    const double zy = std::fabs(z.y);
    const double zz = std::fabs(z.z);
    Vector3D hint;
    if (zy >= zx && zz >= zx) {
        hint = {0.0, -z.z, z.y};
    } else if (zy <= zx && zy <= zz) {
        hint = {-z.z, 0.0, z.x};
    } else {
        hint = {-z.y, z.x, 0.0};
    }
    // The hint is perpendicular to z and keeps its two larger components, so it cannot have zero
    // length. For z = (0, 0, 1) it is (0, -1, 0).
    const auto frame = Frame3D::make(p1, z, *normalized(hint));
    if (!frame) return std::unexpected(frame_failure(frame.error(), CE::NonFinite, CE::NullDirection));
    return Cone(*frame, a, r1);
}

Point3D Cone::apex() const noexcept {
    // At v = -R / sin a the height v cos a equals -R / tan a. With R = 1 and a = 45° the apex lies
    // 1 below the origin, and with a = -45° it lies 1 above.
    return frame_.origin - frame_.z_direction * (ref_radius_ / std::tan(semi_angle_));
}

Point3D Cone::eval_point(double u, double v) const noexcept {
    const auto [su, cu] = sin_cos(u);
    const auto [sa, ca] = sin_cos(semi_angle_);
    const double k = ref_radius_ + v * sa;
    return frame_point(frame_, k * cu, k * su, v * ca);
}

Vector3D Cone::eval_derivative(double u, double v, std::uint32_t du, std::uint32_t dv) const {
    check_derivative_order(du, dv);
    // The point is linear in v, so its second v derivative vanishes. The branches below only tell
    // apart orders (1, 0), (0, 1), (2, 0) and (1, 1), and rely on the check above for the rest.
    if (du == 0 && dv == 2) return {};
    const auto [su, cu] = sin_cos(u);
    const auto [sa, ca] = sin_cos(semi_angle_);
    const double k = ref_radius_ + v * sa;
    if (du == 1 && dv == 0) return frame_vector(frame_, -k * su, k * cu);
    if (du == 0) return frame_vector(frame_, sa * cu, sa * su, ca);
    if (dv == 0) return frame_vector(frame_, -k * cu, -k * su);
    return frame_vector(frame_, -sa * su, sa * cu);
}

SurfaceD1 Cone::eval_d1(double u, double v) const noexcept {
    const auto [su, cu] = sin_cos(u);
    const auto [sa, ca] = sin_cos(semi_angle_);
    const double k = ref_radius_ + v * sa;
    // At the apex k is 0 and the u derivative is the zero vector.
    return {frame_point(frame_, k * cu, k * su, v * ca), frame_vector(frame_, -k * su, k * cu),
            frame_vector(frame_, sa * cu, sa * su, ca)};
}

std::expected<Cone, CE> Cone::transformed(const Transform& t) const noexcept {
    const auto mapped = t.apply_frame(frame_);
    if (!mapped) return std::unexpected(frame_failure(mapped.error(), CE::NonFinite, CE::NullDirection));
    // Only the radius takes the scale factor, and the semi-angle is kept. The checks run again
    // because the product can overflow.
    return checked(mapped->first, semi_angle_, ref_radius_ * mapped->second);
}

}  // namespace tavrilon
