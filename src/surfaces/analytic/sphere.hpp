#pragma once
// Sphere: a placement frame (origin = centre) and a radius r >= 0;
// P(u, v) = O + r cos v (cos u x + sin u y) + r sin v z. u is the longitude
// (period 2pi), v the latitude in [-pi/2, pi/2] with the poles on the z axis.

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "surfaces/analytic/revolution_inverse.hpp"
#include "surfaces/surface_d1.hpp"
#include "surfaces/surface_support.hpp"
#include "values/domain.hpp"
#include "values/error_messages.hpp"
#include "values/frame.hpp"
#include "values/projection.hpp"
#include "values/tolerance.hpp"
#include "values/transform.hpp"

namespace tavrilon {

enum class SphereConstructionError : std::uint8_t {
    NegativeRadius,
    NullDirection,  // only from transformed
    NonFinite,
    Count,  // the number of values, not an error
};

inline constexpr ErrorText<SphereConstructionError> sphere_construction_texts[] = {
    {SphereConstructionError::NegativeRadius, "radius is negative"},
    {SphereConstructionError::NullDirection, "axis direction has zero length"},
    {SphereConstructionError::NonFinite, "an input is NaN or infinite"},
};

constexpr std::string_view message(SphereConstructionError e) noexcept {
    return error_text<sphere_construction_texts>(e);
}

class Sphere {
public:
    // World-aligned frame at the centre.
    static std::expected<Sphere, SphereConstructionError> make(Point3D center, double radius) noexcept;
    static std::expected<Sphere, SphereConstructionError> from_frame(const Frame3D& frame, double radius) noexcept;

    const Frame3D& frame() const noexcept { return frame_; }
    Point3D center() const noexcept { return frame_.origin; }
    double radius() const noexcept { return radius_; }

    Point3D eval_point(double u, double v) const noexcept;
    std::vector<Point3D> eval_points(std::span<const SurfaceParameters> uvs) const {
        return eval_points_of(*this, uvs);
    }
    Vector3D eval_derivative(double u, double v, std::uint32_t du, std::uint32_t dv) const;
    // The point and both first partials from one sine and cosine of each
    // parameter, to the bit those of eval_point and eval_derivative.
    SurfaceD1 eval_d1(double u, double v) const noexcept;

    // Longitude in [0, 2pi) and latitude in [-pi/2, pi/2]; a point within 1e-9
    // radii of the axis goes to the pole on its side (the north pole for the
    // centre).
    SurfaceParameters parameters_of(Point3D p) const noexcept;
    SurfaceProjection project_point(Point3D p, const Tolerance& tol) const noexcept {
        return project_by_parameters(*this, p, tol);
    }
    std::vector<SurfaceProjection> project_points(std::span<const Point3D> points, const Tolerance& tol) const {
        return project_points_of(*this, points, tol);
    }
    // The sphere's containment test; generic code reaches the same function.
    bool contains(Point3D p, const Tolerance& tol) const noexcept { return contains_by_parameters(*this, p, tol); }

    std::expected<Sphere, SphereConstructionError> transformed(const Transform& t) const noexcept;

    // (4 pi r) r and ((r r) r)(4 pi / 3).
    double area() const noexcept { return (12.566370614359172 * radius_) * radius_; }
    double volume() const noexcept { return ((radius_ * radius_) * radius_) * 4.1887902047863905; }

    static constexpr Domain u_bounds() noexcept { return {0.0, TWO_PI}; }
    static constexpr Domain v_bounds() noexcept { return {-HALF_PI, HALF_PI}; }
    static constexpr std::optional<double> u_period() noexcept { return TWO_PI; }
    static constexpr std::optional<double> v_period() noexcept { return std::nullopt; }

    friend bool operator==(const Sphere&, const Sphere&) = default;

private:
    Sphere(const Frame3D& frame, double radius) noexcept : frame_(frame), radius_(radius) {}
    // The sphere once the radius passes the constructors' checks.
    static std::expected<Sphere, SphereConstructionError> checked(const Frame3D& frame, double radius) noexcept;

    Frame3D frame_;
    double radius_;
};

}  // namespace tavrilon
