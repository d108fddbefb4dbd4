/*
 * Builds orthonormal frames from raw directions, returning the first failed check as an error
 * value. from_z only chooses a hint axis and then delegates to make, where the orthogonalising is
 * done, so both share one construction path.
 */
#include "frame.hpp"

#include <cmath>

namespace tavrilon {

std::expected<Frame3D, FrameConstructionError> Frame3D::make(Point3D origin, Vector3D z_direction,
                                                             Vector3D x_hint) noexcept {
    if (!is_finite(origin) || !is_finite(z_direction) || !is_finite(x_hint)) {
        return std::unexpected(FrameConstructionError::NonFinite);
    }
    const auto z = normalized(z_direction);
    if (!z) return std::unexpected(FrameConstructionError::NullDirection);
    const auto hint = normalized(x_hint);
    if (!hint) return std::unexpected(FrameConstructionError::NullDirection);
    // The part of the hint perpendicular to z; only a hint parallel to z within
    // about 1.5e-154 radians leaves nothing.
    const auto x = normalized(cross(cross(*z, *hint), *z));
    if (!x) return std::unexpected(FrameConstructionError::ParallelDirections);
    // The cross order z, x makes the triad right-handed: z = (0, 0, 1) with x = (1, 0, 0) gives y
    // = (0, 1, 0).
    return Frame3D{origin, *x, cross(*z, *x), *z};
}

std::expected<Frame3D, FrameConstructionError> Frame3D::from_z(Point3D origin, Vector3D z_direction) noexcept {
    if (!is_finite(origin) || !is_finite(z_direction)) {
        return std::unexpected(FrameConstructionError::NonFinite);
    }
    const auto z = normalized(z_direction);
    if (!z) return std::unexpected(FrameConstructionError::NullDirection);
    // For z = (0.6, 0, 0.8) the hint becomes Y. A unit vector's smallest component is at most
    // about 0.577 in size, which keeps the hint well away from parallel to z.
    Vector3D hint{1, 0, 0};
    double smallest = std::fabs(z->x);
    if (std::fabs(z->y) < smallest) {
        hint = {0, 1, 0};
        smallest = std::fabs(z->y);
    }
    if (std::fabs(z->z) < smallest) hint = {0, 0, 1};
    return make(origin, *z, hint);
}

}  // namespace tavrilon
