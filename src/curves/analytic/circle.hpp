#pragma once
// Full circles in space and in the plane, parametrized by the angle in radians
// from the x direction.

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "curves/analytic/curve_support.hpp"
#include "values/angles.hpp"
#include "values/axis.hpp"
#include "values/domain.hpp"
#include "values/error_messages.hpp"
#include "values/frame.hpp"
#include "values/point.hpp"
#include "values/projection.hpp"
#include "values/tolerance.hpp"
#include "values/transform.hpp"

namespace tavrilon {

enum class CircleConstructionError : std::uint8_t {
    NegativeRadius,
    NullNormal,
    ConfusedPoints,
    CollinearPoints,
    NonFinite,
    Count,  // the number of values, not an error
};

inline constexpr ErrorText<CircleConstructionError> circle_construction_texts[] = {
    {CircleConstructionError::NegativeRadius, "radius is negative"},
    {CircleConstructionError::NullNormal, "normal has zero length"},
    {CircleConstructionError::ConfusedPoints, "the points are confused"},
    {CircleConstructionError::CollinearPoints, "the points are collinear"},
    {CircleConstructionError::NonFinite, "an input is NaN or infinite"},
};

constexpr std::string_view message(CircleConstructionError e) noexcept {
    return error_text<circle_construction_texts>(e);
}

// Center C = frame origin, normal = frame z; the point at t is
// C + r·cos t·x + r·sin t·y. A radius of 0 (or -0) is a valid degenerate circle.
class Circle3D {
public:
    // The frame as Frame3D::from_z builds it, then the radius: finite, not negative.
    static std::expected<Circle3D, CircleConstructionError> make(Point3D center, Vector3D normal,
                                                                 double radius) noexcept;
    static std::expected<Circle3D, CircleConstructionError> from_axis(const Axis3D& axis, double radius) noexcept;
    // The frame is used unchanged; only the radius is checked.
    static std::expected<Circle3D, CircleConstructionError> from_frame(const Frame3D& frame, double radius) noexcept;
    // The circle through three points, passing p1 at angle 0, then p2 and p3.
    static std::expected<Circle3D, CircleConstructionError> from_three_points(Point3D p1, Point3D p2,
                                                                              Point3D p3) noexcept;

    const Frame3D& frame() const noexcept { return frame_; }
    Point3D center() const noexcept { return frame_.origin; }
    Vector3D normal() const noexcept { return frame_.z_direction; }
    double radius() const noexcept { return radius_; }
    double circumference() const noexcept { return radius_ * TWO_PI; }
    double disk_area() const noexcept { return PI * radius_ * radius_; }

    Point3D eval_point(double t) const noexcept;
    std::vector<Point3D> eval_points(std::span<const double> ts) const;
    // Periodic in the order with period 4.
    Vector3D eval_derivative(double t, std::uint32_t order) const;
    // The point and derivatives up to `highest_order` (1 or 2).
    CurveJet derivatives(double t, std::uint32_t highest_order) const { return jet_of(*this, t, highest_order); }

    // The angle of p about the normal, in [0, 2π); 0 on the axis.
    double parameter_of(Point3D p) const noexcept;
    // The angle of p and its distance from the circle point there; an angle
    // within `confusion` of arc length before the seam is reported as 0.
    CurveProjection project_point(Point3D p, const Tolerance& tol) const noexcept;
    std::vector<CurveProjection> project_points(std::span<const Point3D> points, const Tolerance& tol) const;
    bool contains(Point3D p, const Tolerance& tol) const noexcept;
    // Only the nearest point; nothing for a point with a non-finite coordinate.
    std::vector<CurveProjection> extrema(Point3D p, const Tolerance& tol) const;

    std::expected<Circle3D, CircleConstructionError> transformed(const Transform& t) const noexcept;
    static constexpr Domain bounds() noexcept { return {0.0, TWO_PI}; }
    static constexpr std::optional<double> period() noexcept { return TWO_PI; }

    friend bool operator==(const Circle3D&, const Circle3D&) = default;

private:
    Circle3D(const Frame3D& frame, double radius) noexcept : frame_(frame), radius_(radius) {}

    Frame3D frame_;
    double radius_;
};

// Center C and unit axes X, Y; the point at t is C + r·cos t·X + r·sin t·Y.
class Circle2D {
public:
    // Center and radius finite, radius not negative; axes (1, 0) and (0, 1).
    static std::expected<Circle2D, CircleConstructionError> make(double cx, double cy, double radius) noexcept;
    // A circle with its own unit axes, for callers that derived them already.
    static Circle2D with_axes(Point2D center, Vector2D x_axis, Vector2D y_axis, double radius) noexcept {
        return Circle2D(center, x_axis, y_axis, radius);
    }

    Point2D center() const noexcept { return center_; }
    Vector2D x_axis() const noexcept { return x_axis_; }
    Vector2D y_axis() const noexcept { return y_axis_; }
    double radius() const noexcept { return radius_; }

    Point2D eval_point(double t) const noexcept;
    std::vector<Point2D> eval_points(std::span<const double> ts) const;
    Vector2D eval_derivative(double t, std::uint32_t order) const;

    double parameter_of(Point2D p) const noexcept;
    // The angle of p as computed (no seam rule) and the distance there.
    CurveProjection project_point(Point2D p, const Tolerance& tol) const noexcept;
    std::vector<CurveProjection> project_points(std::span<const Point2D> points, const Tolerance& tol) const;
    bool contains(Point2D p, const Tolerance& tol) const noexcept;
    std::vector<CurveProjection> extrema(Point2D p, const Tolerance& tol) const;

    static constexpr Domain bounds() noexcept { return {0.0, TWO_PI}; }
    static constexpr std::optional<double> period() noexcept { return TWO_PI; }

    friend bool operator==(const Circle2D&, const Circle2D&) = default;

private:
    Circle2D(Point2D center, Vector2D x_axis, Vector2D y_axis, double radius) noexcept
        : center_(center), x_axis_(x_axis), y_axis_(y_axis), radius_(radius) {}

    Point2D center_;
    Vector2D x_axis_;
    Vector2D y_axis_;
    double radius_;
};

}  // namespace tavrilon
