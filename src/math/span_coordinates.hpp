#pragma once
// The coordinates of a vector in the plane spanned by two others, by least
// squares: the 2 × 2 normal equations of x·a + y·b ≈ r.

#include <array>

#include "values/vector.hpp"

namespace tavrilon {

// The Gram entries of a and b (e = a·a, f = a·b, g = b·b) and their
// determinant, which vanishes as a and b turn parallel; callers judge it
// against e·g + f² by their own rule before solving.
struct SpanCoordinates {
    Vector3D a;
    Vector3D b;
    double e = dot(a, a);
    double f = dot(a, b);
    double g = dot(b, b);
    double det = e * g - f * f;

    // (x, y) with x·a + y·b the projection of r onto the plane (NaN or ±∞
    // where det is 0).
    std::array<double, 2> of(Vector3D r) const noexcept {
        const double b1 = dot(a, r);
        const double b2 = dot(b, r);
        return {(g * b1 - f * b2) / det, (e * b2 - f * b1) / det};
    }
};

}  // namespace tavrilon
