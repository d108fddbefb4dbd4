#pragma once
// De Casteljau's algorithm on homogeneous Bezier control points, one level at
// a time: every point moves toward its successor, q + (q' - q)·t. Subdivision
// and point evaluation of Bezier pieces are built on it.

#include <cstddef>

#include "bspline/homogeneous.hpp"
#include "values/point.hpp"

namespace tavrilon::de_casteljau {

// One level over q[0 .. count]: q[i] = q[i] + (q[i + 1] - q[i])·t for i < count.
template <class Points>
inline void level(Points& q, std::size_t count, double t) noexcept {
    for (std::size_t i = 0; i < count; ++i) {
        for (std::size_t c = 0; c < 4; ++c) q[i][c] = q[i][c] + (q[i + 1][c] - q[i][c]) * t;
    }
}

// The Cartesian point of a homogeneous one, each coordinate divided by w.
inline Point3D cartesian(const HomogeneousPoint& h) noexcept { return {h[0] / h[3], h[1] / h[3], h[2] / h[3]}; }

}  // namespace tavrilon::de_casteljau
