#pragma once
// The box of a list of poles: componentwise minimum and maximum ignoring NaN.
// It holds a B-spline shape because every weight is positive (convex hull).

#include <optional>
#include <span>

#include "values/bounding_box_3d.hpp"
#include "values/fp.hpp"
#include "values/point.hpp"

namespace tavrilon {

// Nothing for an empty list.
inline std::optional<BoundingBox3D> pole_box(std::span<const Point3D> poles) {
    if (poles.empty()) return std::nullopt;
    Point3D lo = poles.front();
    Point3D hi = lo;
    for (const Point3D& p : poles.subspan(1)) {
        lo = {min_ignoring_nan(lo.x, p.x), min_ignoring_nan(lo.y, p.y), min_ignoring_nan(lo.z, p.z)};
        hi = {max_ignoring_nan(hi.x, p.x), max_ignoring_nan(hi.y, p.y), max_ignoring_nan(hi.z, p.z)};
    }
    return BoundingBox3D{lo, hi};
}

}  // namespace tavrilon
