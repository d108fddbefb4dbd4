#pragma once
// Cylinder: a placement frame and a radius r >= 0;
// P(u, v) = O + r cos u x + r sin u y + v z. u is the angle about the axis z
// (period 2pi), v the height along it (unbounded).

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "curves/analytic/circle.hpp"
#include "surfaces/surface_d1.hpp"
#include "surfaces/surface_support.hpp"
#include "values/axis.hpp"
#include "values/domain.hpp"
#include "values/error_messages.hpp"
#include "values/frame.hpp"
#include "values/projection.hpp"
#include "values/tolerance.hpp"
#include "values/transform.hpp"

namespace tavrilon {

enum class CylinderConstructionError : std::uint8_t {
    NegativeRadius,
    NullDirection,
    NonFinite,
    Count,  // the number of values, not an error
};

inline constexpr ErrorText<CylinderConstructionError> cylinder_construction_texts[] = {
    {CylinderConstructionError::NegativeRadius, "radius is negative"},
    {CylinderConstructionError::NullDirection, "axis direction has zero length"},
    {CylinderConstructionError::NonFinite, "an input is NaN or infinite"},
};

constexpr std::string_view message(CylinderConstructionError e) noexcept {
    return error_text<cylinder_construction_texts>(e);
}

// The cylinder's point formula, shared by eval_point and eval_points.
Point3D cylinder_d0(const Frame3D& frame, double radius, double u, double v) noexcept;

class Cylinder {
public:
    // The frame is Frame3D::from_z(center, axis_direction); the frame is
    // judged before the radius.
    static std::expected<Cylinder, CylinderConstructionError> make(Point3D center, Vector3D axis_direction,
                                                                   double radius) noexcept;
    static std::expected<Cylinder, CylinderConstructionError> from_axis(const Axis3D& axis, double radius) noexcept;
    // The given frame; only the radius is checked.
    static std::expected<Cylinder, CylinderConstructionError> from_frame(const Frame3D& frame, double radius) noexcept;
    // The circle's frame and radius as they are: the axis runs through the
    // centre along the normal and u = 0 lies on the circle's x direction.
    static Cylinder from_circle(const Circle3D& circle) noexcept { return Cylinder(circle.frame(), circle.radius()); }

    const Frame3D& frame() const noexcept { return frame_; }
    double radius() const noexcept { return radius_; }

    Point3D eval_point(double u, double v) const noexcept { return cylinder_d0(frame_, radius_, u, v); }
    std::vector<Point3D> eval_points(std::span<const SurfaceParameters> uvs) const {
        return eval_points_of(*this, uvs);
    }
    Vector3D eval_derivative(double u, double v, std::uint32_t du, std::uint32_t dv) const;
    SurfaceD1 eval_d1(double u, double v) const noexcept;

    SurfaceParameters parameters_of(Point3D p) const noexcept;
    SurfaceProjection project_point(Point3D p, const Tolerance& tol) const noexcept {
        return project_by_parameters(*this, p, tol);
    }
    std::vector<SurfaceProjection> project_points(std::span<const Point3D> points, const Tolerance& tol) const {
        return project_points_of(*this, points, tol);
    }
    bool contains(Point3D p, const Tolerance& tol) const noexcept { return contains_by_parameters(*this, p, tol); }

    std::expected<Cylinder, CylinderConstructionError> transformed(const Transform& t) const noexcept;

    static constexpr Domain u_bounds() noexcept { return {0.0, TWO_PI}; }
    static constexpr Domain v_bounds() noexcept { return {-INFINITY, INFINITY}; }
    static constexpr std::optional<double> u_period() noexcept { return TWO_PI; }
    static constexpr std::optional<double> v_period() noexcept { return std::nullopt; }

    friend bool operator==(const Cylinder&, const Cylinder&) = default;

private:
    Cylinder(const Frame3D& frame, double radius) noexcept : frame_(frame), radius_(radius) {}
    // The cylinder once the radius passes the constructors' checks.
    static std::expected<Cylinder, CylinderConstructionError> checked(const Frame3D& frame, double radius) noexcept;

    Frame3D frame_;
    double radius_;
};

}  // namespace tavrilon
