#pragma once
// Torus: a placement frame, a major radius R and a minor radius r, both >= 0
// and in any relation; P(u, v) = O + (R + r cos v)(cos u x + sin u y) + r sin v z.
// u is the angle about the axis z, v the angle around the tube (0 on the outer
// equator); both have period 2pi.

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

enum class TorusConstructionError : std::uint8_t {
    NegativeRadius,
    NullNormal,
    NonFinite,
    Count,  // the number of values, not an error
};

inline constexpr ErrorText<TorusConstructionError> torus_construction_texts[] = {
    {TorusConstructionError::NegativeRadius, "radius is negative"},
    {TorusConstructionError::NullNormal, "normal has zero length"},
    {TorusConstructionError::NonFinite, "an input is NaN or infinite"},
};

constexpr std::string_view message(TorusConstructionError e) noexcept {
    return error_text<torus_construction_texts>(e);
}

class Torus {
public:
    // The frame is Frame3D::from_z(center, normal); then both radii are tested
    // for finiteness, then for sign.
    static std::expected<Torus, TorusConstructionError> make(Point3D center, Vector3D normal, double major_radius,
                                                             double minor_radius) noexcept;
    static std::expected<Torus, TorusConstructionError> from_frame(const Frame3D& frame, double major_radius,
                                                                   double minor_radius) noexcept;

    const Frame3D& frame() const noexcept { return frame_; }
    double major_radius() const noexcept { return major_radius_; }
    double minor_radius() const noexcept { return minor_radius_; }

    Point3D eval_point(double u, double v) const noexcept;
    std::vector<Point3D> eval_points(std::span<const SurfaceParameters> uvs) const {
        return eval_points_of(*this, uvs);
    }
    Vector3D eval_derivative(double u, double v, std::uint32_t du, std::uint32_t dv) const;
    // The point and both first partials from one sine and cosine of each
    // parameter, to the bit those of eval_point and eval_derivative.
    SurfaceD1 eval_d1(double u, double v) const noexcept;

    SurfaceParameters parameters_of(Point3D p) const noexcept {
        return torus_parameters(frame_, p, major_radius_, minor_radius_);
    }
    SurfaceProjection project_point(Point3D p, const Tolerance& tol) const noexcept {
        return project_by_parameters(*this, p, tol);
    }
    std::vector<SurfaceProjection> project_points(std::span<const Point3D> points, const Tolerance& tol) const {
        return project_points_of(*this, points, tol);
    }
    bool contains(Point3D p, const Tolerance& tol) const noexcept { return contains_by_parameters(*this, p, tol); }

    std::expected<Torus, TorusConstructionError> transformed(const Transform& t) const noexcept;

    static constexpr Domain u_bounds() noexcept { return {0.0, TWO_PI}; }
    static constexpr Domain v_bounds() noexcept { return {0.0, TWO_PI}; }
    static constexpr std::optional<double> u_period() noexcept { return TWO_PI; }
    static constexpr std::optional<double> v_period() noexcept { return TWO_PI; }

    friend bool operator==(const Torus&, const Torus&) = default;

private:
    Torus(const Frame3D& frame, double major_radius, double minor_radius) noexcept
        : frame_(frame), major_radius_(major_radius), minor_radius_(minor_radius) {}
    // The torus once both radii pass the constructors' checks.
    static std::expected<Torus, TorusConstructionError> checked(const Frame3D& frame, double major_radius,
                                                                double minor_radius) noexcept;

    Frame3D frame_;
    double major_radius_;
    double minor_radius_;
};

}  // namespace tavrilon
