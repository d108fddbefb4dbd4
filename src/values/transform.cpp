/*
 * Builds similarity maps (translations, rotations, scalings and mirrors) as a row-major 3x3 matrix
 * and an offset, then composes them and applies them to points, vectors and frames. Rotations and
 * the axis and plane mirrors compute just the linear part and get their offset from linear_about,
 * which picks it so that the given point stays fixed. Frames are mapped through the point and
 * vector functions and then rebuilt, so a refusal from the rebuild reaches the caller.
 */
#include "transform.hpp"

#include <cmath>

#include "angles.hpp"

namespace tavrilon {
namespace {

// t = c - M c, each row summed as (m0 c.x + m1 c.y) + m2 c.z.
std::array<double, 3> fixing(const std::array<double, 9>& m, Point3D c) noexcept {
    std::array<double, 3> t{};
    const double cc[3] = {c.x, c.y, c.z};
    for (int i = 0; i < 3; ++i) {
        t[i] = cc[i] - ((m[3 * i] * c.x + m[3 * i + 1] * c.y) + m[3 * i + 2] * c.z);
    }
    return t;
}

Transform linear_about(const std::array<double, 9>& m, Point3D c) noexcept { return {m, fixing(m, c)}; }

}  // namespace

Transform Transform::translation(Vector3D v) noexcept { return {{1, 0, 0, 0, 1, 0, 0, 0, 1}, {v.x, v.y, v.z}}; }

// The matrix is k I + (1 - k) d d^T plus s times the cross-product matrix of d, which is a
// rotation only for a unit d. For d = (0, 0, 1) and a quarter turn, s = 1 and k = 0 up to
// rounding, so (1, 0, 0) goes to (0, 1, 0).
Transform Transform::rotation(const Axis3D& axis, double angle) noexcept {
    const auto [s, k] = sin_cos(angle);
    const Vector3D d = axis.direction;
    const double c1 = 1.0 - k;
    const std::array<double, 9> m{
        k + c1 * d.x * d.x,       c1 * d.x * d.y - s * d.z, c1 * d.x * d.z + s * d.y,
        c1 * d.x * d.y + s * d.z, k + c1 * d.y * d.y,       c1 * d.y * d.z - s * d.x,
        c1 * d.x * d.z - s * d.y, c1 * d.y * d.z + s * d.x, k + c1 * d.z * d.z,
    };
    return linear_about(m, axis.origin);
}

Transform Transform::scaling(Point3D c, double f) noexcept {
    // Takes the sign of f, so a negative factor gives -0 off the diagonal: f = -1 yields the same
    // matrix as mirror_point. An infinite or NaN factor makes it NaN.
    const double o = 0.0 * f;
    const std::array<double, 9> m{f, o, o, o, f, o, o, o, f};
    // c_i - (f c_i + 0 f c_j + 0 f c_k), with the diagonal term first.
    const std::array<double, 3> t{
        c.x - ((f * c.x + o * c.y) + o * c.z),
        c.y - ((f * c.y + o * c.x) + o * c.z),
        c.z - ((f * c.z + o * c.x) + o * c.y),
    };
    return {m, t};
}

Transform Transform::mirror_point(Point3D c) noexcept {
    return {{-1.0, -0.0, -0.0, -0.0, -1.0, -0.0, -0.0, -0.0, -1.0}, {2.0 * c.x, 2.0 * c.y, 2.0 * c.z}};
}

Transform Transform::mirror_axis(const Axis3D& axis) noexcept {
    const Vector3D d = axis.direction;
    const std::array<double, 9> m{
        2.0 * d.x * d.x - 1.0, 2.0 * d.x * d.y, 2.0 * d.x * d.z, 2.0 * d.y * d.x,       2.0 * d.y * d.y - 1.0,
        2.0 * d.y * d.z,       2.0 * d.z * d.x, 2.0 * d.z * d.y, 2.0 * d.z * d.z - 1.0,
    };
    return linear_about(m, axis.origin);
}

Transform Transform::mirror_plane(const Frame3D& frame) noexcept {
    // I - 2 n n^T entry by entry, so off-diagonal zeros are +0.
    const Vector3D n = frame.z_direction;
    const std::array<double, 9> m{
        1.0 - 2.0 * n.x * n.x, 0.0 - 2.0 * n.x * n.y, 0.0 - 2.0 * n.x * n.z,
        0.0 - 2.0 * n.y * n.x, 1.0 - 2.0 * n.y * n.y, 0.0 - 2.0 * n.y * n.z,
        0.0 - 2.0 * n.z * n.x, 0.0 - 2.0 * n.z * n.y, 1.0 - 2.0 * n.z * n.z,
    };
    return linear_about(m, frame.origin);
}

// The combined matrix is next.matrix times this matrix, and this offset goes through next before
// next's own is added. Moving by (1, 0, 0) and then doubling about the origin gives offset (2, 0,
// 0); the other order gives (1, 0, 0).
Transform Transform::then(const Transform& next) const noexcept {
    const auto& a = next.matrix;
    const auto& b = matrix;
    Transform r;
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            r.matrix[3 * i + j] = (a[3 * i] * b[j] + a[3 * i + 1] * b[3 + j]) + a[3 * i + 2] * b[6 + j];
        }
        r.offset[i] = ((a[3 * i] * offset[0] + a[3 * i + 1] * offset[1]) + a[3 * i + 2] * offset[2]) + next.offset[i];
    }
    return r;
}

Point3D Transform::apply_point(Point3D p) const noexcept {
    const auto& m = matrix;
    return {
        ((m[0] * p.x + m[1] * p.y) + m[2] * p.z) + offset[0],
        ((m[3] * p.x + m[4] * p.y) + m[5] * p.z) + offset[1],
        ((m[6] * p.x + m[7] * p.y) + m[8] * p.z) + offset[2],
    };
}

Vector3D Transform::apply_vector(Vector3D v) const noexcept {
    const auto& m = matrix;
    return {
        (m[0] * v.x + m[1] * v.y) + m[2] * v.z,
        (m[3] * v.x + m[4] * v.y) + m[5] * v.z,
        (m[6] * v.x + m[7] * v.y) + m[8] * v.z,
    };
}

std::expected<std::pair<Frame3D, double>, FrameConstructionError> Transform::apply_frame(
    const Frame3D& frame) const noexcept {
    const Point3D origin = apply_point(frame.origin);
    const Vector3D x = apply_vector(frame.x_direction);
    const Vector3D z = apply_vector(frame.z_direction);
    auto mapped = Frame3D::make(origin, z, x);
    if (!mapped) return std::unexpected(mapped.error());
    // The scale comes from the mapped x, not from the rebuilt unit one, and is a length, so it
    // carries no sign: scaling by -2 reports 2.
    return std::pair{*mapped, magnitude_without_overflow(x)};
}

}  // namespace tavrilon
