#pragma once
// Cone: a placement frame, a signed semi-angle a and a reference radius R >= 0;
// P(u, v) = O + (R + v sin a)(cos u x + sin u y) + v cos a z. v is the signed
// distance along a generator from the reference circle and covers both nappes;
// beyond the apex (v = -R / sin a) the point lies across the axis.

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

enum class ConeConstructionError : std::uint8_t {
    NegativeRadius,
    AngleOutOfRange,
    ConfusedPoints,
    DegenerateAngle,
    NullDirection,
    NonFinite,
    Count,  // the number of values, not an error
};

inline constexpr ErrorText<ConeConstructionError> cone_construction_texts[] = {
    {ConeConstructionError::NegativeRadius, "radius is negative"},
    {ConeConstructionError::AngleOutOfRange, "semi-angle is out of range"},
    {ConeConstructionError::ConfusedPoints, "the two points are confused"},
    {ConeConstructionError::DegenerateAngle, "semi-angle is null or a right angle"},
    {ConeConstructionError::NullDirection, "axis direction has zero length"},
    {ConeConstructionError::NonFinite, "an input is NaN or infinite"},
};

constexpr std::string_view message(ConeConstructionError e) noexcept { return error_text<cone_construction_texts>(e); }

// A semi-angle the cone accepts: 1e-12 <= |a| and pi/2 - |a| >= 1e-12.
constexpr bool semi_angle_in_range(double a) noexcept {
    const double m = a < 0.0 ? -a : a;
    return m >= 1e-12 && HALF_PI - m >= 1e-12;
}

class Cone {
public:
    // The frame is Frame3D::from_z(center, axis_direction); checks: frame,
    // finiteness of both scalars, the semi-angle's range, the radius's sign.
    static std::expected<Cone, ConeConstructionError> make(Point3D center, Vector3D axis_direction, double semi_angle,
                                                           double ref_radius) noexcept;
    // The given frame; the scalar checks of make only.
    static std::expected<Cone, ConeConstructionError> from_frame(const Frame3D& frame, double semi_angle,
                                                                 double ref_radius) noexcept;
    // The cone whose sections at the axis points p1 and p2 have radii r1 and
    // r2; p1 carries the reference circle.
    static std::expected<Cone, ConeConstructionError> from_two_points_and_radii(Point3D p1, Point3D p2, double r1,
                                                                                double r2) noexcept;

    const Frame3D& frame() const noexcept { return frame_; }
    double semi_angle() const noexcept { return semi_angle_; }
    double ref_radius() const noexcept { return ref_radius_; }
    Point3D apex() const noexcept;

    Point3D eval_point(double u, double v) const noexcept;
    std::vector<Point3D> eval_points(std::span<const SurfaceParameters> uvs) const {
        return eval_points_of(*this, uvs);
    }
    Vector3D eval_derivative(double u, double v, std::uint32_t du, std::uint32_t dv) const;
    SurfaceD1 eval_d1(double u, double v) const noexcept;

    SurfaceParameters parameters_of(Point3D p) const noexcept {
        return cone_parameters(frame_, p, ref_radius_, semi_angle_);
    }
    SurfaceProjection project_point(Point3D p, const Tolerance& tol) const noexcept {
        return project_by_parameters(*this, p, tol);
    }
    std::vector<SurfaceProjection> project_points(std::span<const Point3D> points, const Tolerance& tol) const {
        return project_points_of(*this, points, tol);
    }
    bool contains(Point3D p, const Tolerance& tol) const noexcept { return contains_by_parameters(*this, p, tol); }

    std::expected<Cone, ConeConstructionError> transformed(const Transform& t) const noexcept;

    static constexpr Domain u_bounds() noexcept { return {0.0, TWO_PI}; }
    static constexpr Domain v_bounds() noexcept { return {-INFINITY, INFINITY}; }
    static constexpr std::optional<double> u_period() noexcept { return TWO_PI; }
    static constexpr std::optional<double> v_period() noexcept { return std::nullopt; }

    friend bool operator==(const Cone&, const Cone&) = default;

private:
    Cone(const Frame3D& frame, double semi_angle, double ref_radius) noexcept
        : frame_(frame), semi_angle_(semi_angle), ref_radius_(ref_radius) {}
    // The cone once both scalars pass the constructors' checks.
    static std::expected<Cone, ConeConstructionError> checked(const Frame3D& frame, double semi_angle,
                                                              double ref_radius) noexcept;

    Frame3D frame_;
    double semi_angle_;
    double ref_radius_;
};

}  // namespace tavrilon
