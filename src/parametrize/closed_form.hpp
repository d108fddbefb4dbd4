#pragma once
// Closed-form images of 3D lines and circles in a surface's (u, v) space: a
// generator of a cylinder or cone is a line u = const, a parallel circle a
// line v = const, a circle in a plane a 2D circle. The image is verified
// against the 3D curve before it is returned, and lines are moved into the
// surface's canonical parameter ranges at parameter 0. The 2D curve's point at
// s lifts to the 3D curve's point at s.

#include <cstdint>
#include <expected>
#include <string_view>

#include "curves/analytic/circle.hpp"
#include "curves/analytic/line.hpp"
#include "curves/curve_variant.hpp"
#include "surfaces/surface.hpp"
#include "values/error_messages.hpp"
#include "values/tolerance.hpp"

namespace tavrilon {

enum class ParametrizeError : std::uint8_t {
    NoClosedForm,
    NotOnSurface,
    Count,  // the number of values, not an error
};

inline constexpr ErrorText<ParametrizeError> parametrize_texts[] = {
    {ParametrizeError::NoClosedForm, "no closed-form 2D representation exists for this curve/surface pair"},
    {ParametrizeError::NotOnSurface, "the curve does not lie on the surface"},
};

constexpr std::string_view message(ParametrizeError e) noexcept { return error_text<parametrize_texts>(e); }

// The kinds of surface, for the canonical ranges of their parameters.
enum class SurfaceKind : std::uint8_t { Plane, Cylinder, Cone, Sphere, Torus, BSpline };

SurfaceKind kind_of(const Surface& surface) noexcept;

// Always a line, or the error.
std::expected<Curve2D, ParametrizeError> line_on_surface(const Line3D& line, const Surface& surface,
                                                         const Tolerance& tol);
std::expected<Curve2D, ParametrizeError> circle_on_surface(const Circle3D& circle, const Surface& surface,
                                                           const Tolerance& tol);

// The same line with its point at parameter 0 in the surface's canonical
// ranges: u in [0, 2π) on the surfaces of revolution, v in [0, 2π) on a torus,
// and on a sphere v in [−π/2, π/2] (a line heading over a pole is replaced by
// its mirror image, up to 1e-7 beyond the pole).
Line2D normalize_line2d_at_zero(const Line2D& line, SurfaceKind kind);

}  // namespace tavrilon
