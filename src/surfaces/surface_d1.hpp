#pragma once
// The point and both first partial derivatives at one (u, v).

#include "point.hpp"

namespace tavrilon {

struct SurfaceD1 {
    Point3D point;
    Vector3D d_u;
    Vector3D d_v;
    friend bool operator==(const SurfaceD1&, const SurfaceD1&) = default;
};

}  // namespace tavrilon
