#pragma once
// Frame3D: an origin and a right-handed orthonormal triad. The z direction is
// only normalised; the x direction is re-orthogonalised against it.

#include <expected>

#include "frame_error.hpp"
#include "point.hpp"

namespace tavrilon {

struct Frame3D {
    Point3D origin;
    Vector3D x_direction;
    Vector3D y_direction;  // z_direction x x_direction, not normalised again
    Vector3D z_direction;

    // Checks in order: any non-finite coordinate (origin, z, hint), a zero z, a
    // zero hint, a hint parallel to z.
    static std::expected<Frame3D, FrameConstructionError> make(Point3D origin, Vector3D z_direction,
                                                               Vector3D x_hint) noexcept;
    // Uses as hint the world axis along which the unit z has the smallest
    // absolute component (X before Y before Z on ties).
    static std::expected<Frame3D, FrameConstructionError> from_z(Point3D origin, Vector3D z_direction) noexcept;
    static constexpr Frame3D world() noexcept { return {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}}; }

    friend bool operator==(const Frame3D&, const Frame3D&) = default;
};

}  // namespace tavrilon
