#include "surfaces/analytic/plane.hpp"

#include <cmath>

namespace tavrilon {

std::expected<Plane, PlaneConstructionError> Plane::make(Point3D point, Vector3D normal) noexcept {
    const auto frame = Frame3D::from_z(point, normal);
    if (!frame) {
        return std::unexpected(
            frame_failure(frame.error(), PlaneConstructionError::NonFinite, PlaneConstructionError::NullNormal));
    }
    return Plane(*frame);
}

std::expected<Plane, PlaneConstructionError> Plane::from_coefficients(double a, double b, double c, double d) noexcept {
    if (!is_finite(a) || !is_finite(b) || !is_finite(c) || !is_finite(d)) {
        return std::unexpected(PlaneConstructionError::NonFinite);
    }
    const double s = (a * a + b * b) + c * c;
    if (s <= MIN_NORMAL) return std::unexpected(PlaneConstructionError::DegenerateEquation);

    // The plane's point on the axis of the largest coefficient (ties: z, then y).
    const double fa = std::fabs(a);
    const double fb = std::fabs(b);
    const double fc = std::fabs(c);
    Point3D origin;
    double along = 0.0;
    if (fc >= fa && fc >= fb) {
        along = -d / c;
        origin = {0.0, 0.0, along};
    } else if (fb >= fa && fb >= fc) {
        along = -d / b;
        origin = {0.0, along, 0.0};
    } else {
        along = -d / a;
        origin = {along, 0.0, 0.0};
    }
    if (!is_finite(along)) return std::unexpected(PlaneConstructionError::DegenerateEquation);

    // (a, b, c) / sqrt(s); when s overflows although the coefficients are
    // finite, the scaled normalisation still gives the unit normal (a plain
    // division would give the zero vector).
    const Vector3D n = *normalized(Vector3D{a, b, c});
    // x from a component swap of n: the smallest component (ties: x, then y)
    // becomes 0 and the other two are exchanged with one sign flipped.
    const double nx = std::fabs(n.x);
    const double ny = std::fabs(n.y);
    const double nz = std::fabs(n.z);
    Vector3D hint;
    if (ny >= nx && nz >= nx) {
        hint = {0.0, n.z, -n.y};
    } else if (ny <= nx && ny <= nz) {
        hint = {n.z, 0.0, -n.x};
    } else {
        hint = {n.y, -n.x, 0.0};
    }
    const auto frame = Frame3D::make(origin, n, *normalized(hint));
    if (!frame) {
        return std::unexpected(frame_failure(frame.error(), PlaneConstructionError::NonFinite,
                                             PlaneConstructionError::DegenerateEquation));
    }
    return Plane(*frame);
}

std::expected<Plane, PlaneConstructionError> Plane::from_three_points(Point3D p1, Point3D p2, Point3D p3) noexcept {
    const Vector3D e1 = p2 - p1;
    const double l1 = magnitude(e1);
    if (l1 < 1e-7) return std::unexpected(PlaneConstructionError::ConfusedPoints);
    const Vector3D e2 = p3 - p1;
    const double l2 = magnitude(e2);
    Vector3D n = cross(e1, e2);
    if ((l1 == INFINITY || l2 == INFINITY) && is_finite(e1) && is_finite(e2)) {
        // A squared edge length overflows although both edges are finite (the
        // points lie about 1e154 or more apart). The same test on the unit
        // edges: |n| = |e1| |e2| |u1 x u2|, so |n| <= 1e-7 max(|e1|, |e2|)
        // reads min(|e1|, |e2|) |u1 x u2| <= 1e-7. The normal is u1 x u2.
        const auto u1 = normalized(e1);
        const auto u2 = normalized(e2);  // empty when p3 is p1
        if (!u1 || !u2) return std::unexpected(PlaneConstructionError::CollinearPoints);
        n = cross(*u1, *u2);
        const double shorter = std::fmin(magnitude_without_overflow(e1), magnitude_without_overflow(e2));
        if (shorter * magnitude(n) <= 1e-7) return std::unexpected(PlaneConstructionError::CollinearPoints);
    } else if (magnitude(n) <= 1e-7 * max_ignoring_nan(l1, l2)) {
        return std::unexpected(PlaneConstructionError::CollinearPoints);
    }
    // A NaN coordinate fails neither test above and is reported by the frame.
    // The frame normalises n and e1 without overflow.
    const auto frame = Frame3D::make(p1, n, e1);
    if (!frame) {
        return std::unexpected(
            frame_failure(frame.error(), PlaneConstructionError::NonFinite, PlaneConstructionError::CollinearPoints));
    }
    return Plane(*frame);
}

Vector3D Plane::eval_derivative(double, double, std::uint32_t du, std::uint32_t dv) const {
    check_derivative_order(du, dv);
    if (du == 1 && dv == 0) return frame_.x_direction;
    if (du == 0 && dv == 1) return frame_.y_direction;
    return {};
}

SurfaceParameters Plane::parameters_of(Point3D p) const noexcept {
    const Vector3D d = p - frame_.origin;
    return {dot(d, frame_.x_direction), dot(d, frame_.y_direction)};
}

std::expected<Plane, PlaneConstructionError> Plane::transformed(const Transform& t) const noexcept {
    const auto mapped = t.apply_frame(frame_);
    if (!mapped) {
        return std::unexpected(
            frame_failure(mapped.error(), PlaneConstructionError::NonFinite, PlaneConstructionError::NullNormal));
    }
    return Plane(mapped->first);
}

}  // namespace tavrilon
