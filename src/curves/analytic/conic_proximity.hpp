#pragma once
// A fast first stage for the containment test of ellipses, parabolas and
// hyperbolas. From the conic's implicit equation F(X, Y) = 0 in its own plane
// it decides that a point is surely off the curve, surely on it, or that the
// exact distance is needed, using only a handful of products.

#include <cmath>
#include <optional>

#include "values/frame.hpp"
#include "values/point.hpp"

namespace tavrilon {

// F and |∇F|² at in-plane coordinates (X, Y).
struct ImplicitSample {
    double value;
    double gradient_squared;
};

// `frame` places the conic (its plane is z = 0), tau is the distance
// tolerance, k1 bounds the second derivatives of F from above, k2 bounds |∇F|
// on the curve from below, and implicit(X, Y) gives an ImplicitSample. The
// result is false (off), true (on) or nothing (undecided).
template <class Implicit>
std::optional<bool> conic_proximity(const Frame3D& frame, Point3D p, double tau, double k1, double k2,
                                    Implicit&& implicit) {
    const Vector3D d = p - frame.origin;
    const double z = dot(d, frame.z_direction);
    if (std::fabs(z) > tau) return false;
    // Too coarse a tolerance for the curvature (or a NaN): no first-order verdict.
    if (!(k2 >= 2.0 * tau * k1)) return std::nullopt;
    const ImplicitSample s = implicit(dot(d, frame.x_direction), dot(d, frame.y_direction));
    const double f = s.value;
    const double g = s.gradient_squared;
    const double tau2 = tau * tau;
    // First-order in-plane distance |F|/|∇F| above 2.5 tau.
    if (f * f > 6.25 * tau2 * g) return false;
    // Twice the first-order estimate, combined with the height, within tau.
    if (g > 2.0 * k1 * std::fabs(f) && 4.0 * f * f + z * z * g <= tau2 * g) return true;
    return std::nullopt;
}

}  // namespace tavrilon
