#pragma once
// Plane: a placement frame; P(u, v) = O + u x + v y, normal z. Neither
// parameter is bounded or periodic.

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "surfaces/surface_d1.hpp"
#include "surfaces/surface_support.hpp"
#include "values/domain.hpp"
#include "values/error_messages.hpp"
#include "values/frame.hpp"
#include "values/projection.hpp"
#include "values/tolerance.hpp"
#include "values/transform.hpp"

namespace tavrilon {

enum class PlaneConstructionError : std::uint8_t {
    NullNormal,
    ConfusedPoints,
    CollinearPoints,
    DegenerateEquation,
    NonFinite,
    Count,  // the number of values, not an error
};

inline constexpr ErrorText<PlaneConstructionError> plane_construction_texts[] = {
    {PlaneConstructionError::NullNormal, "normal has zero length"},
    {PlaneConstructionError::ConfusedPoints, "the points are confused"},
    {PlaneConstructionError::CollinearPoints, "the points are collinear"},
    {PlaneConstructionError::DegenerateEquation, "the equation is degenerate"},
    {PlaneConstructionError::NonFinite, "an input is NaN or infinite"},
};

constexpr std::string_view message(PlaneConstructionError e) noexcept {
    return error_text<plane_construction_texts>(e);
}

class Plane {
public:
    // The frame is Frame3D::from_z(point, normal).
    static std::expected<Plane, PlaneConstructionError> make(Point3D point, Vector3D normal) noexcept;
    static constexpr Plane from_frame(const Frame3D& frame) noexcept { return Plane(frame); }
    // a x + b y + c z + d = 0, the normal oriented along (a, b, c).
    static std::expected<Plane, PlaneConstructionError> from_coefficients(double a, double b, double c,
                                                                          double d) noexcept;
    // Origin p1, x along p2 - p1, normal along (p2 - p1) x (p3 - p1).
    static std::expected<Plane, PlaneConstructionError> from_three_points(Point3D p1, Point3D p2, Point3D p3) noexcept;

    const Frame3D& frame() const noexcept { return frame_; }
    Vector3D normal() const noexcept { return frame_.z_direction; }

    // O + u x + v y: no z term, which would turn a -0 coordinate into +0.
    Point3D eval_point(double u, double v) const noexcept { return frame_point(frame_, u, v); }
    std::vector<Point3D> eval_points(std::span<const SurfaceParameters> uvs) const {
        return eval_points_of(*this, uvs);
    }
    Vector3D eval_derivative(double u, double v, std::uint32_t du, std::uint32_t dv) const;
    SurfaceD1 eval_d1(double u, double v) const noexcept {
        return {eval_point(u, v), frame_.x_direction, frame_.y_direction};
    }

    SurfaceParameters parameters_of(Point3D p) const noexcept;
    SurfaceProjection project_point(Point3D p, const Tolerance& tol) const noexcept {
        return project_by_parameters(*this, p, tol);
    }
    std::vector<SurfaceProjection> project_points(std::span<const Point3D> points, const Tolerance& tol) const {
        return project_points_of(*this, points, tol);
    }
    bool contains(Point3D p, const Tolerance& tol) const noexcept { return contains_by_parameters(*this, p, tol); }

    std::expected<Plane, PlaneConstructionError> transformed(const Transform& t) const noexcept;

    static constexpr Domain u_bounds() noexcept { return {-INFINITY, INFINITY}; }
    static constexpr Domain v_bounds() noexcept { return {-INFINITY, INFINITY}; }
    static constexpr std::optional<double> u_period() noexcept { return std::nullopt; }
    static constexpr std::optional<double> v_period() noexcept { return std::nullopt; }

    friend bool operator==(const Plane&, const Plane&) = default;

private:
    constexpr explicit Plane(const Frame3D& frame) noexcept : frame_(frame) {}

    Frame3D frame_;
};

}  // namespace tavrilon
