#pragma once
// Homogeneous coordinates divided by their weight. A weight of exactly 1,
// which every point of a curve without weights has, divides nothing: skipping
// the division changes no bit (x / 1 is x) and saves it.

#include "bspline/homogeneous.hpp"

namespace tavrilon {

constexpr Vector3D per_weight(double x, double y, double z, double w) noexcept {
    if (w == 1.0) return {x, y, z};
    return {x / w, y / w, z / w};
}

constexpr Point3D cartesian_of(const HomogeneousPoint& h) noexcept {
    const Vector3D c = per_weight(h[0], h[1], h[2], h[3]);
    return {c.x, c.y, c.z};
}

}  // namespace tavrilon
