#pragma once
// SurfaceGrid: what every B-spline surface routine reads, both knot vectors and
// the pole grid. Poles are row-major with the u index outer: the pole of u
// index a and v index b sits at a·(v pole count) + b. A periodic direction
// stores one period of poles; readers wrap its indices modulo its pole count.

#include <cstddef>
#include <span>

#include "bspline/knot_vector.hpp"
#include "values/point.hpp"

namespace tavrilon {

struct SurfaceGrid {
    const KnotVector& u;
    const KnotVector& v;
    std::span<const Point3D> poles;
    std::span<const double> weights;  // empty for a surface without weights

    bool rational() const noexcept { return !weights.empty(); }
    // Working buffers follow the larger degree, the same size in both directions.
    bool small_buffers() const noexcept { return u.degree() < SMALL_BASIS && v.degree() < SMALL_BASIS; }
};

}  // namespace tavrilon
