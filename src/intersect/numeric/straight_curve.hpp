#pragma once
// Recognising a curve argument that is a straight line traced at constant
// speed over its domain, and the length scale of a curve over its domain.

#include <optional>

#include "intersect/numeric/param_domain.hpp"

namespace tavrilon {

// The line a straight curve follows: its point at `base` and its (non-zero)
// velocity there.
struct Straight {
    double base;
    Point3D origin;
    Vector3D direction;

    // A periodic domain, an unbounded one of a curve other than a line, a
    // zero velocity at the base or a probe off the line through the base
    // (beyond 1e-12 of the distance along it and rounding) gives nothing. A
    // line, whole or trimmed, is taken without probes.
    static std::optional<Straight> of(const CurveArg& curve, const ParamDomain& domain);

    Point3D point_at(double t) const noexcept { return origin + (t - base) * direction; }
    // The parameter of the foot of the perpendicular from p.
    double parameter_of(Point3D p) const noexcept {
        return base + dot(p - origin, direction) / squared_magnitude(direction);
    }
};

// A bounded or periodic domain: the largest distance of 32 samples from the
// first one. An unbounded range: the radius of curvature at the base (0 for a
// straight curve).
double curve_size(const CurveArg& curve, const ParamDomain& domain);

}  // namespace tavrilon
