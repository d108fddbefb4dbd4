#pragma once
// Transform: an affine map p -> M p + t with a row-major 3x3 linear part. Every
// constructor here produces a similarity, and so does every composition.

#include <array>
#include <expected>
#include <utility>

#include "axis.hpp"
#include "frame.hpp"

namespace tavrilon {

struct Transform {
    std::array<double, 9> matrix{1, 0, 0, 0, 1, 0, 0, 0, 1};
    std::array<double, 3> offset{0, 0, 0};

    static constexpr Transform identity() noexcept { return {}; }
    static Transform translation(Vector3D offset) noexcept;
    // Right-hand rule about the axis direction; the axis origin stays fixed.
    static Transform rotation(const Axis3D& axis, double angle) noexcept;
    static Transform scaling(Point3D center, double factor) noexcept;
    static Transform mirror_point(Point3D center) noexcept;
    // A rotation by pi about the axis line.
    static Transform mirror_axis(const Axis3D& axis) noexcept;
    // Reflection in the plane through frame.origin normal to frame.z_direction.
    static Transform mirror_plane(const Frame3D& frame) noexcept;

    // The receiver applied first, then `next`.
    Transform then(const Transform& next) const noexcept;
    Point3D apply_point(Point3D p) const noexcept;
    Vector3D apply_vector(Vector3D v) const noexcept;
    // The frame rebuilt from the mapped origin, z and x (always right-handed and
    // unit), with the length scale measured on the mapped x direction (finite
    // for a finite mapped direction, even when its squared length overflows).
    std::expected<std::pair<Frame3D, double>, FrameConstructionError> apply_frame(const Frame3D& frame) const noexcept;

    friend bool operator==(const Transform&, const Transform&) = default;
};

}  // namespace tavrilon
