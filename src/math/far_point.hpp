#pragma once
// Nearest-point searches from a point so far from a shape that its squared
// distances overflow.

#include <cmath>
#include <optional>

#include "values/bounding_box_3d.hpp"
#include "values/point.hpp"

namespace tavrilon {

// The point from which to search for the nearest points of a shape inside the
// box `root` when the squared distance from `point` overflows: on the same
// ray from the box centre, 2^20 box diagonals away from it. There every point
// of the shape is still told apart by its distance, and the nearest one lies
// within about 2^-16 diagonals of the nearest one to `point` itself (whose
// distances no double tells apart at all); the caller measures the distance
// from `point` with the overflow-safe norm. Nothing for every other point
// (and for a box beyond 2^400), which is searched as it is.
inline std::optional<Point3D> far_stand_in(const BoundingBox3D& root, Point3D point) noexcept {
    const Point3D& lo = root.min;
    const Point3D& hi = root.max;
    const Point3D centre{0.5 * lo.x + 0.5 * hi.x, 0.5 * lo.y + 0.5 * hi.y, 0.5 * lo.z + 0.5 * hi.z};
    if (!is_finite(point) || !is_finite(centre)) return std::nullopt;
    if (squared_magnitude(point - centre) < INFINITY) return std::nullopt;
    const double diagonal = magnitude(root.diagonal());
    if (!(diagonal < 0x1p400)) return std::nullopt;
    const Vector3D half{0.5 * point.x - 0.5 * centre.x, 0.5 * point.y - 0.5 * centre.y, 0.5 * point.z - 0.5 * centre.z};
    return centre + (diagonal * 0x1p20 / magnitude_without_overflow(half)) * half;
}

}  // namespace tavrilon
