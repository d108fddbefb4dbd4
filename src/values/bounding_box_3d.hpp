#pragma once
// BoundingBox3D: a closed axis-aligned box. Every min/max in here ignores NaN,
// so a corner coordinate is NaN only when every point that went into it was NaN
// on that axis.

#include <optional>
#include <span>

#include "point.hpp"

namespace tavrilon {

struct BoundingBox3D {
    Point3D min;
    Point3D max;

    // The box with corners a and b given in any order.
    static BoundingBox3D from_corners(Point3D a, Point3D b) noexcept;
    // The degenerate box at the first point grown through the others; nothing
    // for an empty sequence.
    static std::optional<BoundingBox3D> of_points(std::span<const Point3D> points) noexcept;

    BoundingBox3D including(Point3D p) const noexcept;
    BoundingBox3D union_with(const BoundingBox3D& other) const noexcept;
    Point3D center() const noexcept;
    Vector3D diagonal() const noexcept;
    bool encloses(Point3D p) const noexcept;
    bool overlaps(const BoundingBox3D& other) const noexcept;
    // Grown by d on every side; an axis that a negative d would turn inside out
    // collapses to the midpoint of its original ends.
    BoundingBox3D enlarged(double d) const noexcept;

    friend bool operator==(const BoundingBox3D&, const BoundingBox3D&) = default;
};

}  // namespace tavrilon
