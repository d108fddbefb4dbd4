/*
 * Turns the first derivatives of two surfaces into the direction of the curve where they meet, and
 * a step in space into a parameter step on one surface.
 */
#include "intersect/marching/curve_direction.hpp"

#include <cmath>

#include "math/span_coordinates.hpp"
#include "values/fp.hpp"

namespace tavrilon {

namespace {

constexpr double SINGULAR = 1e-12;

}  // namespace

std::optional<CurveDirection> curve_direction(const SurfaceD1& da, const SurfaceD1& db, double angular) noexcept {
    const Vector3D na = cross(da.su, da.sv);
    const Vector3D nb = cross(db.su, db.sv);
    const Vector3D t = cross(na, nb);
    const double len = magnitude(t);
    const double la = magnitude(na);
    const double lb = magnitude(nb);
    const double normals = max_ignoring_nan(la * lb, MIN_NORMAL);
    // The negated comparison also returns nothing for a NaN length; a vanishing normal makes t
    // zero, which fails for any `angular` not below zero.
    if (!(len > angular * normals)) return std::nullopt;
    return CurveDirection{t * (1.0 / len), len / normals, na * (1.0 / la), nb * (1.0 / lb)};
}

std::array<double, 2> tangent_increment(const SurfaceD1& d, Vector3D step) noexcept {
    const SpanCoordinates s{d.su, d.sv};
    if (std::abs(s.det) <= SINGULAR * max_ignoring_nan(std::abs(s.e * s.g) + s.f * s.f, MIN_NORMAL)) return {0.0, 0.0};
    return s.of(step);
}

}  // namespace tavrilon
