#pragma once
// Conventions shared by the analytic surfaces: the admissible
// derivative orders, points and vectors spelled in a frame, projection through
// an inverse evaluation, batches, and the mapping of frame failures and length
// checks onto each surface's own error type.

#include <cmath>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "math/safe_distance.hpp"
#include "values/angles.hpp"
#include "values/frame.hpp"
#include "values/point.hpp"
#include "values/projection.hpp"
#include "values/tolerance.hpp"

namespace tavrilon {

// Surface parameters (u, v).
using SurfaceParameters = std::pair<double, double>;

// The orders eval_derivative supports: 1 <= du + dv <= 2. Anything else is a
// broken precondition (the Python layer rejects it first) and throws
// InternalFailure.
void check_derivative_order(std::uint32_t du, std::uint32_t dv);

// O + a x + b y + c z, summed left to right per coordinate.
constexpr Point3D frame_point(const Frame3D& f, double a, double b, double c) noexcept {
    return {
        ((f.origin.x + a * f.x_direction.x) + b * f.y_direction.x) + c * f.z_direction.x,
        ((f.origin.y + a * f.x_direction.y) + b * f.y_direction.y) + c * f.z_direction.y,
        ((f.origin.z + a * f.x_direction.z) + b * f.y_direction.z) + c * f.z_direction.z,
    };
}

// O + a x + b y, for the plane (no z term, see frame_vector below).
constexpr Point3D frame_point(const Frame3D& f, double a, double b) noexcept {
    return {
        (f.origin.x + a * f.x_direction.x) + b * f.y_direction.x,
        (f.origin.y + a * f.x_direction.y) + b * f.y_direction.y,
        (f.origin.z + a * f.x_direction.z) + b * f.y_direction.z,
    };
}

// a x + b y + c z.
constexpr Vector3D frame_vector(const Frame3D& f, double a, double b, double c) noexcept {
    return {
        (a * f.x_direction.x + b * f.y_direction.x) + c * f.z_direction.x,
        (a * f.x_direction.y + b * f.y_direction.y) + c * f.z_direction.y,
        (a * f.x_direction.z + b * f.y_direction.z) + c * f.z_direction.z,
    };
}

// a x + b y, for the vectors without a z term (no 0 z is added, which would
// turn a -0 component into +0).
constexpr Vector3D frame_vector(const Frame3D& f, double a, double b) noexcept {
    return {
        a * f.x_direction.x + b * f.y_direction.x,
        a * f.x_direction.y + b * f.y_direction.y,
        a * f.x_direction.z + b * f.y_direction.z,
    };
}

// The point's components (X, Y, H) along the frame's x, y and z directions.
struct FrameCoordinates {
    double x;
    double y;
    double h;
};
constexpr FrameCoordinates frame_coordinates(const Frame3D& f, Point3D p) noexcept {
    const Vector3D d = p - f.origin;
    return {dot(d, f.x_direction), dot(d, f.y_direction), dot(d, f.z_direction)};
}

// Projection through the surface's inverse evaluation: the surface point at
// parameters_of(point), its distance snapped to 0 at or below confusion.
template <class S>
SurfaceProjection project_by_parameters(const S& s, Point3D p, const Tolerance& tol) noexcept {
    const auto [u, v] = s.parameters_of(p);
    return {u, v, tol.report_distance(safe_distance(p, s.eval_point(u, v)))};
}

// Containment on the same foot, without snapping.
template <class S>
bool contains_by_parameters(const S& s, Point3D p, const Tolerance& tol) noexcept {
    const auto [u, v] = s.parameters_of(p);
    return distance(p, s.eval_point(u, v)) <= tol.confusion;
}

template <class S>
std::vector<Point3D> eval_points_of(const S& s, std::span<const SurfaceParameters> uvs) {
    std::vector<Point3D> out;
    out.reserve(uvs.size());
    for (const auto& [u, v] : uvs) out.push_back(s.eval_point(u, v));
    return out;
}

template <class S>
std::vector<SurfaceProjection> project_points_of(const S& s, std::span<const Point3D> points, const Tolerance& tol) {
    std::vector<SurfaceProjection> out;
    out.reserve(points.size());
    for (const Point3D& p : points) out.push_back(s.project_point(p, tol));
    return out;
}

// A frame failure reported as the surface's own error: NonFinite for a
// non-finite input, the null-direction (or null-normal) value for any other.
template <class E>
constexpr E frame_failure(FrameConstructionError e, E non_finite, E null_direction) noexcept {
    return e == FrameConstructionError::NonFinite ? non_finite : null_direction;
}

// The length checks every constructor makes, all finiteness tests before any
// sign test: a non-finite length gives `non_finite`, a negative one `negative`
// (-0 counts as 0).
template <class E, class... L>
constexpr std::optional<E> check_lengths(E non_finite, E negative, L... lengths) noexcept {
    if (!(is_finite(lengths) && ...)) return non_finite;
    if (((lengths < 0.0) || ...)) return negative;
    return std::nullopt;
}

}  // namespace tavrilon
