/*
 * Builds an axis from raw input, reporting failures as values, not exceptions.
 */
#include "axis.hpp"

namespace tavrilon {

std::expected<Axis3D, FrameConstructionError> Axis3D::make(Point3D origin, Vector3D direction) noexcept {
    // Tested before normalising, so that a NaN direction is reported as NonFinite, not as
    // NullDirection.
    if (!is_finite(origin) || !is_finite(direction)) {
        return std::unexpected(FrameConstructionError::NonFinite);
    }
    const auto unit = normalized(direction);
    if (!unit) return std::unexpected(FrameConstructionError::NullDirection);
    return Axis3D{origin, *unit};
}

}  // namespace tavrilon
