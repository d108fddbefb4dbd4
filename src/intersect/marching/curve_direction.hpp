#pragma once
// The direction of the curve where two surfaces meet, from their first
// derivatives: along N_A × N_B, with the unit normals and the sine of the
// angle at which the surfaces cross.

#include <array>
#include <optional>

#include "surfaces/surface_d1.hpp"
#include "values/vector.hpp"

namespace tavrilon {

struct CurveDirection {
    Vector3D tangent;
    double crossing = 0.0;
    Vector3D normal_a;
    Vector3D normal_b;
};

// Nothing where the surfaces are tangent (|N_A × N_B| within `angular` of
// |N_A|·|N_B|) or a normal vanishes.
std::optional<CurveDirection> curve_direction(const SurfaceD1& da, const SurfaceD1& db, double angular) noexcept;

// The parameter step whose first-order image is the projection of `step` onto
// the tangent plane; zero on a singular parametrisation.
std::array<double, 2> tangent_increment(const SurfaceD1& d, Vector3D step) noexcept;

}  // namespace tavrilon
