/*
 * Builds tori from checked input and evaluates their points and partial derivatives. Construction
 * from a centre and normal, from a frame, or by transforming an existing torus ends in the same
 * radius check. Evaluation works in the stored frame's coordinates and leaves the mapping to space
 * to the frame helpers.
 */
#include "surfaces/analytic/torus.hpp"

#include <cmath>

#include "values/angles.hpp"

namespace tavrilon {
namespace {

using TE = TorusConstructionError;

}  // namespace

std::expected<Torus, TE> Torus::checked(const Frame3D& frame, double major_radius, double minor_radius) noexcept {
    if (const auto e = check_lengths(TE::NonFinite, TE::NegativeRadius, major_radius, minor_radius)) {
        return std::unexpected(*e);
    }
    return Torus(frame, major_radius, minor_radius);
}

std::expected<Torus, TE> Torus::make(Point3D center, Vector3D normal, double major_radius,
                                     double minor_radius) noexcept {
    const auto frame = Frame3D::from_z(center, normal);
    if (!frame) return std::unexpected(frame_failure(frame.error(), TE::NonFinite, TE::NullNormal));
    return checked(*frame, major_radius, minor_radius);
}

std::expected<Torus, TE> Torus::from_frame(const Frame3D& frame, double major_radius, double minor_radius) noexcept {
    return checked(frame, major_radius, minor_radius);
}

Point3D Torus::eval_point(double u, double v) const noexcept {
    const auto [su, cu] = sin_cos(u);
    const auto [sv, cv] = sin_cos(v);
    const double k = major_radius_ + minor_radius_ * cv;
    return frame_point(frame_, k * cu, k * su, minor_radius_ * sv);
}

// k is the signed distance from the axis, so the u partial has length |k|, has no z component and
// vanishes where k is 0. With R = 3, r = 1 and u = v = 0, k is 4: in frame coordinates the point
// is (4, 0, 0) and the partials are (0, 4, 0) and (0, 0, 1).
SurfaceD1 Torus::eval_d1(double u, double v) const noexcept {
    const auto [su, cu] = sin_cos(u);
    const auto [sv, cv] = sin_cos(v);
    const double k = major_radius_ + minor_radius_ * cv;
    const double rs = minor_radius_ * sv;
    return {frame_point(frame_, k * cu, k * su, rs), frame_vector(frame_, -k * su, k * cu),
            frame_vector(frame_, -rs * cu, -rs * su, minor_radius_ * cv)};
}

Vector3D Torus::eval_derivative(double u, double v, std::uint32_t du, std::uint32_t dv) const {
    check_derivative_order(du, dv);
    return torus_derivative(frame_, du, dv, major_radius_, minor_radius_, u, v);
}

std::expected<Torus, TE> Torus::transformed(const Transform& t) const noexcept {
    const auto mapped = t.apply_frame(frame_);
    if (!mapped) return std::unexpected(frame_failure(mapped.error(), TE::NonFinite, TE::NullNormal));
    const double scale = mapped->second;
    // The radii are checked again because scaling finite values can overflow: 1e200 times 1e200 is
    // infinite and yields NonFinite.
    return checked(mapped->first, major_radius_ * scale, minor_radius_ * scale);
}

}  // namespace tavrilon
