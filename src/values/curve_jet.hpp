#pragma once
// CurveJet: a space curve's point with its first and second derivatives at one
// parameter, as every curve's `derivatives` gives them.

#include "values/point.hpp"
#include "values/vector.hpp"

namespace tavrilon {

// `second` (or both derivatives) are zero when not asked for.
struct CurveJet {
    Point3D point;
    Vector3D first;
    Vector3D second;
};

}  // namespace tavrilon
