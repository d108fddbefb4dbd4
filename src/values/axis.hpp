#pragma once
// Axis3D: an origin and a unit direction.

#include <expected>

#include "frame_error.hpp"
#include "point.hpp"

namespace tavrilon {

struct Axis3D {
    Point3D origin;
    Vector3D direction;  // unit length

    // Non-finite coordinates (origin first, then direction) fail with NonFinite,
    // a zero direction with NullDirection; otherwise the direction is normalised.
    static std::expected<Axis3D, FrameConstructionError> make(Point3D origin, Vector3D direction) noexcept;

    friend bool operator==(const Axis3D&, const Axis3D&) = default;
};

}  // namespace tavrilon
