#pragma once
// The point and both first partial derivatives at one (u, v), named as in
// SurfaceDerivatives: su = S_u, sv = S_v.

#include "values/point.hpp"

namespace tavrilon {

struct SurfaceD1 {
    Point3D point;
    Vector3D su;
    Vector3D sv;
    friend bool operator==(const SurfaceD1&, const SurfaceD1&) = default;
};

}  // namespace tavrilon
