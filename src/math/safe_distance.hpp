#pragma once
// The distance between two points that does not overflow while it is finite.

#include <cmath>

#include "values/point.hpp"

namespace tavrilon {

// The plain distance wherever it is finite, so ordinary results keep their
// bits; where its squares (or the difference itself) overflow, the halved
// difference is measured after dividing by its largest |component|. Only a
// distance above the largest double is +inf.
inline double safe_distance(Point3D p, Point3D q) noexcept {
    const double d = distance(p, q);
    if (d != INFINITY || !is_finite(p) || !is_finite(q)) return d;
    const Vector3D half{0.5 * q.x - 0.5 * p.x, 0.5 * q.y - 0.5 * p.y, 0.5 * q.z - 0.5 * p.z};
    return 2.0 * magnitude_without_overflow(half);
}

inline double safe_distance(Point2D p, Point2D q) noexcept {
    const double d = distance(p, q);
    if (d != INFINITY || !is_finite(p) || !is_finite(q)) return d;
    return safe_distance(Point3D{p.x, p.y, 0.0}, Point3D{q.x, q.y, 0.0});
}

}  // namespace tavrilon
