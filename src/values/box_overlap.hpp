#pragma once
// The box two boxes have in common.

#include "values/bounding_box_3d.hpp"
#include "values/fp.hpp"

namespace tavrilon {

// Bound by bound, the larger minimum and the smaller maximum, ignoring NaN
// (a NaN bound gives way to the other box's); inside out on an axis where
// the boxes do not meet.
constexpr BoundingBox3D overlap_ignoring_nan(const BoundingBox3D& x, const BoundingBox3D& y) noexcept {
    return {
        {max_ignoring_nan(x.min.x, y.min.x), max_ignoring_nan(x.min.y, y.min.y), max_ignoring_nan(x.min.z, y.min.z)},
        {min_ignoring_nan(x.max.x, y.max.x), min_ignoring_nan(x.max.y, y.max.y), min_ignoring_nan(x.max.z, y.max.z)}};
}

}  // namespace tavrilon
